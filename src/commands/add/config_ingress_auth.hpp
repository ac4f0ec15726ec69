#pragma once
// "vandrel add config-ingress-auth <config>": add ingress auth provider to config.

#include <optional>
#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::add {

struct ConfigIngressAuthOptions {
  std::string project, stage, config;
  std::string name, type, userNameHeader, oidcDiscoveryUrl, clientId, clientSecret, oauthCallbackUri;
  std::vector<std::string> users, oauthScopes{"openid"}, groups;
  std::optional<bool> tlsVerify;  // only when given on the command line
};

vandrel::Error runAddConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options);

void AddConfigIngressAuth(cli::Command& group);

}  // namespace commands::add
