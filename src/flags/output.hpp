#pragma once
// The format of the global output switch: a table for people, or the answer as JSON or YAML.

#include <string>

#include "flags/choice.hpp"

namespace flags {

class Output : public Choice {
 public:
  Output() : Choice({"table", "json", "yaml"}, "must be one of 'table', 'json' or 'yaml'") {}
  std::string Type() const { return "Output"; }
};

}  // namespace flags
