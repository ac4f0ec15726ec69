#pragma once
// "vandrel remove config-ingress <config>": remove ingress from component.

#include <optional>
#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::remove {

struct ConfigIngressOptions {
  std::string project, stage, config, component;
  // Each filter only when given on the command line, an empty value included.
  std::optional<std::string> host, fqdn, path;
};

vandrel::Error runRemoveConfigIngress(Env& env, const ConfigIngressOptions& options);

void AddConfigIngress(cli::Command& group);

}  // namespace commands::remove
