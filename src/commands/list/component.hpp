#pragma once
// "vandrel list component": the components deployed on a stage, each with its health and
// ingresses from one status request per component.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct ComponentOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
};

vandrel::Error runListComponent(Env& env, const ComponentOptions& options);

// Registers the command's flags and adds it to the group.
void AddComponent(cli::Command& group);

}  // namespace commands::list
