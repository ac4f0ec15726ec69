#pragma once
// "vandrel remove config-data <config>": remove entries from config.

#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::remove {

struct ConfigDataOptions {
  std::string project, stage, config;
  std::vector<std::string> keys;  // --key, commas split
};

vandrel::Error runRemoveConfigData(Env& env, const ConfigDataOptions& options);

void AddConfigData(cli::Command& group);

}  // namespace commands::remove
