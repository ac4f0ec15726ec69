#pragma once
// "vandrel list auto-build" and "vandrel list auto-release": a project's build webhook and a
// stage's auto-release rules.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct AutoBuildOptions {
  std::string project;  // -p/--project, never required: an empty one gets the missing-project report
};

struct AutoReleaseOptions {
  std::string project;  // -p/--project, as for auto-build
  std::string stage;    // -s/--stage
};

vandrel::Error runListAutoBuild(Env& env, const AutoBuildOptions& options);
vandrel::Error runListAutoRelease(Env& env, const AutoReleaseOptions& options);

void AddAutoBuild(cli::Command& group);
void AddAutoRelease(cli::Command& group);

}  // namespace commands::list
