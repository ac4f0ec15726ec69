#pragma once
// "vandrel list build" and "vandrel list commits": a project's builds, and the commits that went
// into one build, oldest first.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct BuildOptions {
  std::string project;  // -p/--project
};

struct CommitsOptions {
  std::string project;  // -p/--project
  std::string build;    // <build>
};

vandrel::Error runListBuild(Env& env, const BuildOptions& options);
vandrel::Error runListCommits(Env& env, const CommitsOptions& options);

void AddBuild(cli::Command& group);
void AddCommits(cli::Command& group);

}  // namespace commands::list
