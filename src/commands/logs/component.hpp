#pragma once
// "vandrel logs component <component>": retrieve logs for a component.

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "commands/logs/logs_options.hpp"

namespace commands::logs {

// The logs commands share their flags, bound to one record.
using ComponentOptions = LogsOptions;

vandrel::Error runLogsComponent(Env& env, const ComponentOptions& options);

void AddComponent(cli::Command& group);

}  // namespace commands::logs
