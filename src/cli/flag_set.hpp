#pragma once
// The flags registered on one command, in registration order. Each registration writes the default
// into the bound variable at once, like the module variables expect.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/flag.hpp"
#include "cli/value.hpp"

namespace cli {

class FlagSet {
 public:
  Flag& Bool(bool* target, std::string name, std::string shorthand, bool def, std::string usage);
  Flag& String(std::string* target, std::string name, std::string shorthand, std::string def, std::string usage);
  Flag& Int32(std::int32_t* target, std::string name, std::string shorthand, std::int32_t def, std::string usage);
  Flag& StringArray(std::vector<std::string>* target, std::string name, std::string shorthand,
                    std::vector<std::string> def, std::string usage);
  Flag& StringSlice(std::vector<std::string>* target, std::string name, std::string shorthand,
                    std::vector<std::string> def, std::string usage);
  // A value of the caller's own type; its current text is the default.
  template <CustomValue T>
  Flag& Var(T* target, std::string name, std::string shorthand, std::string usage) {
    return Add(std::make_unique<Flag>(std::move(name), std::move(shorthand), std::move(usage),
                                      std::make_unique<ValueOf<T>>(target)));
  }

  Flag* Lookup(std::string_view name) const;
  Flag* LookupShorthand(char letter) const;
  const std::vector<std::unique_ptr<Flag>>& All() const { return flags_; }

 private:
  Flag& Add(std::unique_ptr<Flag> flag);

  std::vector<std::unique_ptr<Flag>> flags_;
};

}  // namespace cli
