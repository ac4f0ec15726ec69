#pragma once
// "vandrel list build": a project's builds.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct BuildOptions {
  std::string project;  // -p/--project
};

vandrel::Error runListBuild(Env& env, const BuildOptions& options);

void AddBuild(cli::Command& group);

}  // namespace commands::list
