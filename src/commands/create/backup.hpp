#pragma once
// "vandrel create backup": create a backup.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::create {

struct BackupOptions {
  std::string project;      // -p/--project
  std::string stage;        // -s/--stage
  std::string displayName;  // --display-name
};

vandrel::Error runCreateBackup(Env& env, const BackupOptions& options);

void AddBackup(cli::Command& group);

}  // namespace commands::create
