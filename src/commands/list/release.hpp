#pragma once
// "vandrel list release": every stage's current release, or with -s the release history of one
// stage, oldest first; each row names who released it.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct ReleaseOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage, optional: given, the stage's history
};

vandrel::Error runListRelease(Env& env, const ReleaseOptions& options);

void AddRelease(cli::Command& group);

}  // namespace commands::list
