#pragma once
// "vandrel create backup": create a backup.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::create {

struct BackupOptions {
  std::string project;      // -p/--project
  std::string stage;        // -s/--stage
  std::string displayName;  // --display-name
};

vandrel::Error runCreateBackup(Env& env, const BackupOptions& options);

// Registers the command's flags and adds it to the group.
void AddBackup(cli::Command& group);

}  // namespace commands::create
