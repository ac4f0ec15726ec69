#pragma once
// "vandrel list build": a project's builds.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct BuildOptions {
  std::string project;  // -p/--project
};

vandrel::Error runListBuild(Env& env, const BuildOptions& options);

// Registers the command's flags and adds it to the group.
void AddBuild(cli::Command& group);

}  // namespace commands::list
