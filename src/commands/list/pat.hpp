#pragma once
// "vandrel list pat": the name of a project's personal access token.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct PatOptions {
  std::string project;  // -p/--project
};

vandrel::Error runListPat(Env& env, const PatOptions& options);

void AddPat(cli::Command& group);

}  // namespace commands::list
