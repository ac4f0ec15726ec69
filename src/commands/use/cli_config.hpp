#pragma once
// "vandrel use cli-config <config>": makes a named configuration the active one.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::use {

struct CliConfigOptions {
  std::string config;  // <config>
};

vandrel::Error runUseCliConfig(Env& env, const CliConfigOptions& options);

void AddCliConfig(cli::Command& group);

}  // namespace commands::use
