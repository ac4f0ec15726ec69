#pragma once
// "vandrel logs build <build>": retrieve logs for a build.

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "commands/logs/logs_options.hpp"

namespace commands::logs {

// The logs commands share their flags, bound to one record.
using BuildOptions = LogsOptions;

vandrel::Error runLogsBuild(Env& env, const BuildOptions& options);

// Registers the command's flags and adds it to the group.
void AddBuild(cli::Command& group);

}  // namespace commands::logs
