#pragma once
// "vandrel remove auto-release": remove auto-releases.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::remove {

struct AutoReleaseOptions {
  std::string project, stage, branch;
  std::string config;  // -c/--config; empty: the rules without one
};

vandrel::Error runRemoveAutoRelease(Env& env, const AutoReleaseOptions& options);

void AddAutoRelease(cli::Command& group);

}  // namespace commands::remove
