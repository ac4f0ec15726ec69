#pragma once
// "vandrel list config": a stage's configurations by name.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct ConfigOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
};

vandrel::Error runListConfig(Env& env, const ConfigOptions& options);

void AddConfig(cli::Command& group);

}  // namespace commands::list
