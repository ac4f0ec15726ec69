#pragma once
// "vandrel list component": the components deployed on a stage, each with its health and
// ingresses from one status request per component.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct ComponentOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
};

vandrel::Error runListComponent(Env& env, const ComponentOptions& options);

void AddComponent(cli::Command& group);

}  // namespace commands::list
