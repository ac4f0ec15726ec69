#pragma once
// "vandrel restore stage <stage>": restore a stage.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::restore {

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

vandrel::Error runRestoreStage(Env& env, const StageOptions& options);

// Registers the command's flags and adds it to the group.
void AddStage(cli::Command& group);

}  // namespace commands::restore
