#pragma once
// "vandrel add config-identity <config>": add workload identity to config.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::add {

struct ConfigIdentityOptions {
  std::string project, stage, config;
  std::string identity, aws, azure, gcp;
};

vandrel::Error runAddConfigIdentity(Env& env, const ConfigIdentityOptions& options);

void AddConfigIdentity(cli::Command& group);

}  // namespace commands::add
