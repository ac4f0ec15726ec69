#pragma once
// "vandrel push release": deploy a release.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::push {

struct ReleaseOptions {
  std::string project;     // -p/--project
  std::string stage;       // -s/--stage
  std::string build;       // -b/--build
  std::string config;      // -c/--config
  bool whenReady = false;  // --when-ready: wait for the build to succeed first
  bool wait = false;       // --wait: wait for the release to be deployed
};

vandrel::Error runPushRelease(Env& env, const ReleaseOptions& options);

void AddRelease(cli::Command& group);

}  // namespace commands::push
