#pragma once
// "vandrel stop component": one POST that stops a component, or suspends its schedule.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::stop {

struct ComponentOptions {
  std::string project;    // -p/--project
  std::string stage;      // -s/--stage
  std::string component;  // the argument
  bool kill = false;      // --kill: running instances end without a graceful shutdown
};

vandrel::Error runStopComponent(Env& env, const ComponentOptions& options);

// Registers the command's flags and adds it to the group.
void AddComponent(cli::Command& group);

}  // namespace commands::stop
