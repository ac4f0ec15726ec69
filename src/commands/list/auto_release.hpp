#pragma once
// "vandrel list auto-release": a stage's auto-release rules.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct AutoReleaseOptions {
  std::string project;  // -p/--project, as for auto-build
  std::string stage;    // -s/--stage
};

vandrel::Error runListAutoRelease(Env& env, const AutoReleaseOptions& options);

void AddAutoRelease(cli::Command& group);

}  // namespace commands::list
