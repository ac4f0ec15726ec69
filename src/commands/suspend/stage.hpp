#pragma once
// "vandrel suspend stage": one POST that suspends a stage.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::suspend {

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

vandrel::Error runSuspendStage(Env& env, const StageOptions& options);

// Registers the command's flags and adds it to the group.
void AddStage(cli::Command& group);

}  // namespace commands::suspend
