#pragma once
// "vandrel logs stage <stage>": retrieve logs for a stage.

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "commands/logs/logs_options.hpp"

namespace commands::logs {

// The logs commands share their flags, bound to one record.
using StageOptions = LogsOptions;

vandrel::Error runLogsStage(Env& env, const StageOptions& options);

// Registers the command's flags and adds it to the group.
void AddStage(cli::Command& group);

}  // namespace commands::logs
