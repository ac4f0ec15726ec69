#pragma once
// "vandrel list config": a stage's configurations by name.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct ConfigOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
};

vandrel::Error runListConfig(Env& env, const ConfigOptions& options);

// Registers the command's flags and adds it to the group.
void AddConfig(cli::Command& group);

}  // namespace commands::list
