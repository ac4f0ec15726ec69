#pragma once
// "vandrel add config-ingress <config>": add ingress configuration to component.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::add {

struct ConfigIngressOptions {
  std::string project, stage, config;
  std::string component, host, fqdn, path, provider, authProvider;
  std::vector<std::string> allowedIps;
  std::optional<std::int32_t> port;  // only when given on the command line
  std::optional<bool> sticky;        // only when given on the command line
};

vandrel::Error runAddConfigIngress(Env& env, const ConfigIngressOptions& options);

void AddConfigIngress(cli::Command& group);

}  // namespace commands::add
