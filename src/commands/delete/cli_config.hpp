#pragma once
// "vandrel delete cli-config <config>": removes a named configuration that is not the active one.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

// "delete" is a keyword, so the group's namespace takes a trailing underscore.
namespace commands::del {

struct CliConfigOptions {
  std::string config;  // <config>
};

vandrel::Error runDeleteCliConfig(Env& env, const CliConfigOptions& options);

void AddCliConfig(cli::Command& group);

}  // namespace commands::del
