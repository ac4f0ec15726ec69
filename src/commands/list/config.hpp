#pragma once
// "vandrel list config" and "vandrel list config-data": a stage's configurations by name, and
// the entries of one configuration, by key and, when asked, with their values.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct ConfigOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
};

struct ConfigDataOptions {
  std::string project;      // -p/--project
  std::string stage;        // -s/--stage
  std::string config;       // <config>
  bool withValues = false;  // --with-values
};

vandrel::Error runListConfig(Env& env, const ConfigOptions& options);
vandrel::Error runListConfigData(Env& env, const ConfigDataOptions& options);

void AddConfig(cli::Command& group);
void AddConfigData(cli::Command& group);

}  // namespace commands::list
