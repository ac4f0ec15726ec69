#pragma once
// "vandrel list config-ingress <config>": a configuration's ingress entries per component, with what they
// need outside on request.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct ConfigIngressOptions {
  std::string project;   // -p/--project
  std::string stage;     // -s/--stage
  std::string config;    // <config>
  bool details = false;  // --show-details
};

vandrel::Error runListConfigIngress(Env& env, const ConfigIngressOptions& options);

void AddConfigIngress(cli::Command& group);

}  // namespace commands::list
