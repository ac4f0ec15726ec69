#pragma once
// "vandrel resume stage": one POST that resumes a suspended stage.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::resume {

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

vandrel::Error runResumeStage(Env& env, const StageOptions& options);

// Registers the command's flags and adds it to the group.
void AddStage(cli::Command& group);

}  // namespace commands::resume
