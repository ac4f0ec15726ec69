#pragma once
// "vandrel add auto-build": add auto-builds.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::add {

struct AutoBuildOptions {
  std::string project;
  bool renewSecret = false;  // --renew-secret
};

vandrel::Error runAddAutoBuild(Env& env, const AutoBuildOptions& options);

// Registers the command's flags and adds it to the group.
void AddAutoBuild(cli::Command& group);

}  // namespace commands::add
