#pragma once
// "vandrel logs component <component>": retrieve logs for a component.

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "commands/logs/logs_options.hpp"

namespace commands::logs {

// The logs commands share their flags, bound to one record.
using ComponentOptions = LogsOptions;

vandrel::Error runLogsComponent(Env& env, const ComponentOptions& options);

// Registers the command's flags and adds it to the group.
void AddComponent(cli::Command& group);

}  // namespace commands::logs
