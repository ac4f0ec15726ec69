#pragma once
// "vandrel suspend stage": one POST that suspends a stage.

#include "cli/command.hpp"
#include "commands/stage_post.hpp"

namespace commands::suspend {

vandrel::Error runSuspendStage(Env& env, const StageOptions& options);

// Registers the command's flags and adds it to the group.
void AddStage(cli::Command& group);

}  // namespace commands::suspend
