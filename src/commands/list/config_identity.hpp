#pragma once
// "vandrel list config-identity": the workload identities of a configuration and the cloud
// identities bound to each.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct ConfigIdentityOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
  std::string config;   // <config>
};

vandrel::Error runListConfigIdentity(Env& env, const ConfigIdentityOptions& options);

void AddConfigIdentity(cli::Command& group);

}  // namespace commands::list
