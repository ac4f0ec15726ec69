#pragma once
// "vandrel resume stage": one POST that resumes a suspended stage.

#include "cli/command.hpp"
#include "commands/change.hpp"

namespace commands::resume {

vandrel::Error runResumeStage(Env& env, const StageOptions& options);

void AddStage(cli::Command& group);

}  // namespace commands::resume
