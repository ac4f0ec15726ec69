#pragma once
// "vandrel list backup": a stage's backups, oldest first, each with whether its storages are ready.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "message/styled_text.hpp"

namespace commands::list {

struct BackupOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
};

vandrel::Error runListBackup(Env& env, const BackupOptions& options);

void AddBackup(cli::Command& group);

// "ready" green when every storage of every component is ready (a component with an empty
// storage list counts as ready); "not ready" yellow when one storage is not; red once a
// component's storage list is absent or null.
message::StyledText BackupStatus(const vandrel::Backup& backup);

}  // namespace commands::list
