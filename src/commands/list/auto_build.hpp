#pragma once
// "vandrel list auto-build": a project's build webhook.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct AutoBuildOptions {
  std::string project;  // -p/--project, never required: an empty one gets the missing-project report
};

vandrel::Error runListAutoBuild(Env& env, const AutoBuildOptions& options);

void AddAutoBuild(cli::Command& group);

}  // namespace commands::list
