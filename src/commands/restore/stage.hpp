#pragma once
// "vandrel restore stage <stage>": restore a stage.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::restore {

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

vandrel::Error runRestoreStage(Env& env, const StageOptions& options);

void AddStage(cli::Command& group);

}  // namespace commands::restore
