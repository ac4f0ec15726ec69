#pragma once
// "vandrel list commits <build>": the commits that went into one build, oldest first.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct CommitsOptions {
  std::string project;  // -p/--project
  std::string build;    // <build>
};

vandrel::Error runListCommits(Env& env, const CommitsOptions& options);

// Registers the command's flags and adds it to the group.
void AddCommits(cli::Command& group);

}  // namespace commands::list
