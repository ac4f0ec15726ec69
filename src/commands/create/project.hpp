#pragma once
// "vandrel create project <project>": create a project.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::create {

struct ProjectOptions {
  std::string project;      // the argument
  std::string gitUrl;       // --git-url
  std::string displayName;  // --display-name
};

vandrel::Error runCreateProject(Env& env, const ProjectOptions& options);

void AddProject(cli::Command& group);

}  // namespace commands::create
