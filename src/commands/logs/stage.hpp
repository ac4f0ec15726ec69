#pragma once
// "vandrel logs stage <stage>": retrieve logs for a stage.

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "commands/logs/logs_options.hpp"

namespace commands::logs {

// The logs commands share their flags, bound to one record.
using StageOptions = LogsOptions;

vandrel::Error runLogsStage(Env& env, const StageOptions& options);

void AddStage(cli::Command& group);

}  // namespace commands::logs
