#pragma once
// "vandrel list config-ingress-auth <config>": a configuration's local auth providers.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct ConfigIngressAuthOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
  std::string config;   // <config>
};

vandrel::Error runListConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options);

void AddConfigIngressAuth(cli::Command& group);

}  // namespace commands::list
