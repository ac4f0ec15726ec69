#pragma once
// "vandrel resume stage": one POST that resumes a suspended stage.

#include "cli/command.hpp"
#include "commands/stage_post.hpp"

namespace commands::resume {

vandrel::Error runResumeStage(Env& env, const StageOptions& options);

// Registers the command's flags and adds it to the group.
void AddStage(cli::Command& group);

}  // namespace commands::resume
