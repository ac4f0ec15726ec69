#pragma once
// "vandrel add config-data <config>": add environment variables or files to config.

#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::add {

struct ConfigDataOptions {
  std::string project, stage, config;
  std::vector<std::string> env;   // --env KEY=VALUE, commas kept
  std::vector<std::string> file;  // --file PATH, commas kept
};

vandrel::Error runAddConfigData(Env& env, const ConfigDataOptions& options);

void AddConfigData(cli::Command& group);

}  // namespace commands::add
