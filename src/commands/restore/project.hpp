#pragma once
// "vandrel restore project <project>": restore a project.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::restore {

struct ProjectOptions {
  std::string project;  // the argument
};

vandrel::Error runRestoreProject(Env& env, const ProjectOptions& options);

void AddProject(cli::Command& group);

}  // namespace commands::restore
