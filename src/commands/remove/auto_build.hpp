#pragma once
// "vandrel remove auto-build": remove auto-builds.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::remove {

struct AutoBuildOptions {
  std::string project;
};

vandrel::Error runRemoveAutoBuild(Env& env, const AutoBuildOptions& options);

// Registers the command's flags and adds it to the group.
void AddAutoBuild(cli::Command& group);

}  // namespace commands::remove
