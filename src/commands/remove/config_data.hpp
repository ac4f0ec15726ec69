#pragma once
// "vandrel remove config-data <config>": remove entries from config.

#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::remove {

struct ConfigDataOptions {
  std::string project, stage, config;
  std::vector<std::string> keys;  // --key, commas split
};

vandrel::Error runRemoveConfigData(Env& env, const ConfigDataOptions& options);

// Registers the command's flags and adds it to the group.
void AddConfigData(cli::Command& group);

}  // namespace commands::remove
