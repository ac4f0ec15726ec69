#pragma once
// "vandrel delete pat": delete a project's personal access token.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::del {

struct PatOptions {
  std::string project;  // -p/--project
};

vandrel::Error runDeletePat(Env& env, const PatOptions& options);

// Registers the command's flags and adds it to the group.
void AddPat(cli::Command& group);

}  // namespace commands::del
