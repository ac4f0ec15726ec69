#pragma once
// "vandrel list project": the user's projects by name, with their repository.

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct ProjectOptions {
  bool all = false;       // --all
  bool archived = false;  // --archived: the archived projects, with their deletion time
};

vandrel::Error runListProject(Env& env, const ProjectOptions& options);

void AddProject(cli::Command& group);

}  // namespace commands::list
