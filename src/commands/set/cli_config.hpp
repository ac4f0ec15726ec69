#pragma once
// "vandrel set cli-config": creates a named configuration, or changes the endpoint or default
// project of an existing one (the active one when no name is given).

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::set {

struct CliConfigOptions {
  std::string config;          // --config
  std::string defaultProject;  // --default-project
  std::string endpoint;        // --endpoint
  // --default-project was given, possibly as "", which clears the default project.
  bool defaultProjectGiven = false;
};

vandrel::Error runSetCliConfig(Env& env, const CliConfigOptions& options);

void AddCliConfig(cli::Command& group);

}  // namespace commands::set
