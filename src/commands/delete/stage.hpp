#pragma once
// "vandrel delete stage <stage>": delete a stage.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::del {

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

vandrel::Error runDeleteStage(Env& env, const StageOptions& options);

// Registers the command's flags and adds it to the group.
void AddStage(cli::Command& group);

}  // namespace commands::del
