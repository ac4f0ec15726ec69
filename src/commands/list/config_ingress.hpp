#pragma once
// "vandrel list config-ingress" and "vandrel list config-ingress-auth": a configuration's ingress
// entries per component, with what they need outside on request, and its local auth providers.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct ConfigIngressOptions {
  std::string project;   // -p/--project
  std::string stage;     // -s/--stage
  std::string config;    // <config>
  bool details = false;  // --show-details
};

struct ConfigIngressAuthOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
  std::string config;   // <config>
};

vandrel::Error runListConfigIngress(Env& env, const ConfigIngressOptions& options);
vandrel::Error runListConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options);

void AddConfigIngress(cli::Command& group);
void AddConfigIngressAuth(cli::Command& group);

}  // namespace commands::list
