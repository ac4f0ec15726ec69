#pragma once
// "vandrel suspend stage": one POST that suspends a stage.

#include "cli/command.hpp"
#include "commands/change.hpp"

namespace commands::suspend {

vandrel::Error runSuspendStage(Env& env, const StageOptions& options);

void AddStage(cli::Command& group);

}  // namespace commands::suspend
