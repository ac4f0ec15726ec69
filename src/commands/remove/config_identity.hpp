#pragma once
// "vandrel remove config-identity <config>": remove workload identity from config.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::remove {

struct ConfigIdentityOptions {
  std::string project, stage, config, identity;
};

vandrel::Error runRemoveConfigIdentity(Env& env, const ConfigIdentityOptions& options);

void AddConfigIdentity(cli::Command& group);

}  // namespace commands::remove
