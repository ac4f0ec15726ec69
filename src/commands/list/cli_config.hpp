#pragma once
// "vandrel list cli-config": the named configurations, the active one first and marked.

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

// The command has no flags of its own.
struct CliConfigOptions {};

vandrel::Error runListCliConfig(Env& env, const CliConfigOptions& options);

void AddCliConfig(cli::Command& group);

}  // namespace commands::list
