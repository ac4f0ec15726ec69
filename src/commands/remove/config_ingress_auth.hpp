#pragma once
// "vandrel remove config-ingress-auth <config>": remove auth provider from config.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::remove {

struct ConfigIngressAuthOptions {
  std::string project, stage, config, name;
};

vandrel::Error runRemoveConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options);

void AddConfigIngressAuth(cli::Command& group);

}  // namespace commands::remove
