#pragma once
// "vandrel logs build <build>": retrieve logs for a build.

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "commands/logs/logs_options.hpp"

namespace commands::logs {

// The logs commands share their flags, bound to one record.
using BuildOptions = LogsOptions;

vandrel::Error runLogsBuild(Env& env, const BuildOptions& options);

void AddBuild(cli::Command& group);

}  // namespace commands::logs
