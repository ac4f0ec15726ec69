#pragma once
// "vandrel add auto-build": add auto-builds.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::add {

struct AutoBuildOptions {
  std::string project;
  bool renewSecret = false;  // --renew-secret
};

vandrel::Error runAddAutoBuild(Env& env, const AutoBuildOptions& options);

void AddAutoBuild(cli::Command& group);

}  // namespace commands::add
