#pragma once
// "vandrel list commits <build>": the commits that went into one build, oldest first.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct CommitsOptions {
  std::string project;  // -p/--project
  std::string build;    // <build>
};

vandrel::Error runListCommits(Env& env, const CommitsOptions& options);

void AddCommits(cli::Command& group);

}  // namespace commands::list
