#pragma once
// One flag of a command: its names, help text, value and whether the run gave it.

#include <memory>
#include <string>

#include "cli/completions.hpp"
#include "cli/value.hpp"
#include "base/error.hpp"

namespace cli {

class Flag {
 public:
  Flag(std::string name, std::string shorthand, std::string usage, std::unique_ptr<Value> value)
      : name(std::move(name)), shorthand(std::move(shorthand)), usage(std::move(usage)),
        default_text(value->String()), value_(std::move(value)) {}

  const std::string name;
  const std::string shorthand;  // one letter, or empty
  const std::string usage;
  const std::string default_text;  // the value's text when the flag was registered
  bool hidden = false;
  bool required = false;  // checked after the pre-run steps, see Command
  CompletionFunc completion;  // value completion, optional

  Value& value() { return *value_; }
  const Value& value() const { return *value_; }
  // Given on the command line, or set by the program through Set.
  bool Changed() const { return changed_; }
  // Sets the value as the command line would, so the flag counts as given (and satisfies a
  // required check). The flag stays unchanged when the word is refused.
  vandrel::Error Set(const std::string& word) {
    vandrel::Error err = value_->Set(word);
    if (!err) changed_ = true;
    return err;
  }

 private:
  std::unique_ptr<Value> value_;
  bool changed_ = false;
};

}  // namespace cli
