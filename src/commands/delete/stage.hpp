#pragma once
// "vandrel delete stage <stage>": delete a stage.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::del {

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

vandrel::Error runDeleteStage(Env& env, const StageOptions& options);

void AddStage(cli::Command& group);

}  // namespace commands::del
