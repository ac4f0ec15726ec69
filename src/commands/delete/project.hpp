#pragma once
// "vandrel delete project <project>": delete a project.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::del {

struct ProjectOptions {
  std::string project;  // the argument
};

vandrel::Error runDeleteProject(Env& env, const ProjectOptions& options);

// Registers the command's flags and adds it to the group.
void AddProject(cli::Command& group);

}  // namespace commands::del
