#pragma once
// "vandrel start component": one POST that starts a component, or resumes its schedule.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::start {

struct ComponentOptions {
  std::string project;    // -p/--project
  std::string stage;      // -s/--stage
  std::string component;  // the argument
  bool now = false;       // --now: a scheduled job also runs at once
};

vandrel::Error runStartComponent(Env& env, const ComponentOptions& options);

void AddComponent(cli::Command& group);

}  // namespace commands::start
