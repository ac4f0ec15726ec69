/*
 * Registers typed flags and finds them again by name or letter. Each typed method writes the
 * default into the caller's variable, wraps that variable in a matching value object and hands the
 * new flag to Add, which checks it and takes ownership. The set holds only pointers to the bound
 * variables, so these must live as long as its flags are used.
 */
#include "cli/flag_set.hpp"

#include <cstdlib>
#include <iostream>

namespace cli {

// The default goes into the target first: the Flag is given no default of its own, only a value
// object that reads the target.
Flag& FlagSet::Bool(bool* target, std::string name, std::string shorthand, bool def, std::string usage) {
  *target = def;
  return Add(std::make_unique<Flag>(std::move(name), std::move(shorthand), std::move(usage),
                                    std::make_unique<BoolValue>(target)));
}

Flag& FlagSet::String(std::string* target, std::string name, std::string shorthand, std::string def,
                      std::string usage) {
  *target = std::move(def);
  return Add(std::make_unique<Flag>(std::move(name), std::move(shorthand), std::move(usage),
                                    std::make_unique<StringValue>(target)));
}

Flag& FlagSet::Int32(std::int32_t* target, std::string name, std::string shorthand, std::int32_t def,
                     std::string usage) {
  *target = def;
  return Add(std::make_unique<Flag>(std::move(name), std::move(shorthand), std::move(usage),
                                    std::make_unique<Int32Value>(target)));
}

Flag& FlagSet::StringArray(std::vector<std::string>* target, std::string name, std::string shorthand,
                           std::vector<std::string> def, std::string usage) {
  *target = std::move(def);
  return Add(std::make_unique<Flag>(std::move(name), std::move(shorthand), std::move(usage),
                                    std::make_unique<StringArrayValue>(target)));
}

Flag& FlagSet::StringSlice(std::vector<std::string>* target, std::string name, std::string shorthand,
                           std::vector<std::string> def, std::string usage) {
  *target = std::move(def);
  return Add(std::make_unique<Flag>(std::move(name), std::move(shorthand), std::move(usage),
                                    std::make_unique<StringSliceValue>(target)));
}

Flag* FlagSet::Lookup(std::string_view name) const {
  for (const auto& flag : flags_) {
    if (flag->name == name) return flag.get();
  }
  return nullptr;
}

Flag* FlagSet::LookupShorthand(char letter) const {
  for (const auto& flag : flags_) {
    // The length test keeps a flag without a shorthand from being indexed; such a flag never
    // matches.
    if (flag->shorthand.size() == 1 && flag->shorthand[0] == letter) return flag.get();
  }
  return nullptr;
}

// Names must be non-empty and unique within this set. An empty shorthand is fine for several flags
// at once, since only one-letter shorthands are compared.
Flag& FlagSet::Add(std::unique_ptr<Flag> flag) {
  // A clash would silently make one of the two flags unreachable: stop the program at start-up.
  bool clash = Lookup(flag->name) != nullptr || flag->name.empty() || flag->shorthand.size() > 1 ||
               (flag->shorthand.size() == 1 && LookupShorthand(flag->shorthand[0]) != nullptr);
  if (clash) {
    std::cerr << "flag registered twice or malformed: --" << flag->name << "\n";
    std::abort();
  }
  flags_.push_back(std::move(flag));
  // `flag` is null after the move, so the reference is taken from the vector. It stays valid when
  // the vector grows, because the pointers move and the Flag does not.
  return *flags_.back();
}

}  // namespace cli
