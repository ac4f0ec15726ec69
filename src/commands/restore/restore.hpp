#pragma once
// "vandrel restore ...": a stage's persistent storages from one of its backups, or an archived project or stage, which
// is looked up among the archived ones and written back with a new status.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::restore {

struct BackupOptions {
  std::string project;  // -p/--project
  std::string stage;    // -s/--stage
  std::string backup;   // the argument
};

struct ProjectOptions {
  std::string project;  // the argument
};

struct StageOptions {
  std::string project;  // -p/--project
  std::string stage;    // the argument
};

vandrel::Error runRestoreBackup(Env& env, const BackupOptions& options);
vandrel::Error runRestoreProject(Env& env, const ProjectOptions& options);
vandrel::Error runRestoreStage(Env& env, const StageOptions& options);

// Each registers its command's flags and adds it to the group.
void AddBackup(cli::Command& group);
void AddProject(cli::Command& group);
void AddStage(cli::Command& group);

}  // namespace commands::restore
