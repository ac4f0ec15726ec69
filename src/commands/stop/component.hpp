#pragma once
// "vandrel stop component": one POST that stops a component, or suspends its schedule.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::stop {

struct ComponentOptions {
  std::string project;    // -p/--project
  std::string stage;      // -s/--stage
  std::string component;  // the argument
  bool kill = false;      // --kill: running instances end without a graceful shutdown
};

vandrel::Error runStopComponent(Env& env, const ComponentOptions& options);

void AddComponent(cli::Command& group);

}  // namespace commands::stop
