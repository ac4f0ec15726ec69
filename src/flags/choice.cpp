/*
 * Accepts a word only when the fixed list contains it, and otherwise returns the refusal text.
 */
#include "flags/choice.hpp"

#include <algorithm>

namespace flags {

vandrel::Error Choice::Set(const std::string& word) {
  if (std::find(words_.begin(), words_.end(), word) == words_.end()) {
    return vandrel::NewError(std::string(refusal_));
  }
  value_ = word;
  return {};
}

}  // namespace flags
