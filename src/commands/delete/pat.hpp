#pragma once
// "vandrel delete pat": delete a project's personal access token.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::del {

struct PatOptions {
  std::string project;  // -p/--project
};

vandrel::Error runDeletePat(Env& env, const PatOptions& options);

void AddPat(cli::Command& group);

}  // namespace commands::del
