#pragma once
// "vandrel add auto-release": add auto-releases.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::add {

struct AutoReleaseOptions {
  std::string project, stage, branch;
  std::string config;     // -c/--config; empty: the stage's current configuration
  bool disabled = false;  // --disabled
};

vandrel::Error runAddAutoRelease(Env& env, const AutoReleaseOptions& options);

// Registers the command's flags and adds it to the group.
void AddAutoRelease(cli::Command& group);

}  // namespace commands::add
