#pragma once
// "vandrel list config-data <config>": the entries of one configuration, by key and, when asked, with their values.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct ConfigDataOptions {
  std::string project;      // -p/--project
  std::string stage;        // -s/--stage
  std::string config;       // <config>
  bool withValues = false;  // --with-values
};

vandrel::Error runListConfigData(Env& env, const ConfigDataOptions& options);

void AddConfigData(cli::Command& group);

}  // namespace commands::list
