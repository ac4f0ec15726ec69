#pragma once
// "vandrel restore backup <backup>": restore from backup.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::restore {

struct BackupOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
  std::string backup;   // the argument
};

vandrel::Error runRestoreBackup(Env& env, const BackupOptions& options);

void AddBackup(cli::Command& group);

}  // namespace commands::restore
