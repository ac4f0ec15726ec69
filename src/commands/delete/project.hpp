#pragma once
// "vandrel delete project <project>": delete a project.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::del {

struct ProjectOptions {
  std::string project;  // the argument
};

vandrel::Error runDeleteProject(Env& env, const ProjectOptions& options);

void AddProject(cli::Command& group);

}  // namespace commands::del
