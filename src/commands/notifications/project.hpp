#pragma once
// "vandrel notifications project <project>": the project's notifications, paged from the oldest
// wanted one, each page in time order, and with --follow followed in the order they arrive.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::notifications {

struct ProjectOptions {
  std::string project;    // <project>; empty: the active default project
  std::string since;      // --since, a span back from now
  std::string sinceTime;  // --since-time, an RFC 3339 time
  bool follow = false;    // --follow
};

vandrel::Error runNotificationsProject(Env& env, const ProjectOptions& options);

void AddProject(cli::Command& group);

}  // namespace commands::notifications
