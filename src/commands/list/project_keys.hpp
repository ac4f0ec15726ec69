#pragma once
// "vandrel list pat" and "vandrel list ssh": what a project holds of its personal access token
// (the name only) and of its SSH key pair (the public half).

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct ProjectKeyOptions {
  std::string project;  // -p/--project
};

vandrel::Error runListPat(Env& env, const ProjectKeyOptions& options);
vandrel::Error runListSsh(Env& env, const ProjectKeyOptions& options);

void AddPat(cli::Command& group);
void AddSsh(cli::Command& group);

}  // namespace commands::list
