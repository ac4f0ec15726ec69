#pragma once
// "vandrel delete config <config>": delete a config on stage.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::del {

struct ConfigOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
  std::string config;   // the argument
};

vandrel::Error runDeleteConfig(Env& env, const ConfigOptions& options);

void AddConfig(cli::Command& group);

}  // namespace commands::del
