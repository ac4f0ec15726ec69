#pragma once
// "vandrel update project <project>": update a project.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "commands/update/display_name.hpp"

namespace commands::update {

struct ProjectOptions {
  std::string project;                         // the argument; empty: the default project
  std::string gitUrl;                          // --git-url; empty: the current one
  std::string displayName = kKeepDisplayName;  // --display-name
};

vandrel::Error runUpdateProject(Env& env, const ProjectOptions& options);

void AddProject(cli::Command& group);

}  // namespace commands::update
