#pragma once
// A flag value that is one word out of a fixed list. The word must match exactly (case and blanks
// count); a refused word leaves the value as it was, so a later valid occurrence is not needed to
// restore it. The concrete types add only their list, their error text and their help placeholder.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace flags {

class Choice {
 public:
  vandrel::Error Set(const std::string& word);
  // The accepted word, empty before the first accepted Set.
  std::string String() const { return value_; }

 protected:
  Choice(std::initializer_list<std::string_view> words, std::string_view refusal)
      : words_(words), refusal_(refusal) {}

 private:
  std::vector<std::string_view> words_;
  std::string_view refusal_;
  std::string value_;
};

}  // namespace flags
