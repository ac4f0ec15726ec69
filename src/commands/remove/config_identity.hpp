#pragma once
// "vandrel remove config-identity <config>": remove workload identity from config.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::remove {

struct ConfigIdentityOptions {
  std::string project, stage, config, identity;
};

vandrel::Error runRemoveConfigIdentity(Env& env, const ConfigIdentityOptions& options);

// Registers the command's flags and adds it to the group.
void AddConfigIdentity(cli::Command& group);

}  // namespace commands::remove
