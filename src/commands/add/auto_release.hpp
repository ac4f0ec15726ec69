#pragma once
// "vandrel add auto-release": add auto-releases.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::add {

struct AutoReleaseOptions {
  std::string project, stage, branch;
  std::string config;     // -c/--config; empty: the stage's current configuration
  bool disabled = false;  // --disabled
};

vandrel::Error runAddAutoRelease(Env& env, const AutoReleaseOptions& options);

void AddAutoRelease(cli::Command& group);

}  // namespace commands::add
