#pragma once
// "vandrel remove auto-build": remove auto-builds.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::remove {

struct AutoBuildOptions {
  std::string project;
};

vandrel::Error runRemoveAutoBuild(Env& env, const AutoBuildOptions& options);

void AddAutoBuild(cli::Command& group);

}  // namespace commands::remove
