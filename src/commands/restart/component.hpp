#pragma once
// "vandrel restart component": one POST that restarts a component on a stage.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::restart {

struct ComponentOptions {
  std::string project;    // -p/--project
  std::string stage;      // -s/--stage
  std::string component;  // the argument
};

vandrel::Error runRestartComponent(Env& env, const ComponentOptions& options);

void AddComponent(cli::Command& group);

}  // namespace commands::restart
