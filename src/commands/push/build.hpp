#pragma once
// "vandrel push build": trigger a build.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::push {

struct BuildOptions {
  std::string project;  // -p/--project
  std::string branch;   // --branch, never with --commit
  std::string commit;   // --commit: 7 to 40 lowercase hexadecimal characters
  bool force = false;   // --force
};

vandrel::Error runPushBuild(Env& env, const BuildOptions& options);

void AddBuild(cli::Command& group);

}  // namespace commands::push
