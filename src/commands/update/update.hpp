#pragma once
// "vandrel update ...": a project's repository address and display name, or a stage's type and display name. Each reads
// the record and writes it back whole with what was given changed.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "flags/stage.hpp"

namespace commands::update {

// The default of --display-name: the current display name stays.
inline constexpr const char* kKeepDisplayName = "#keep";

struct ProjectOptions {
  std::string project;                         // the argument; empty: the default project
  std::string gitUrl;                          // --git-url; empty: the current one
  std::string displayName = kKeepDisplayName;  // --display-name
};

struct StageOptions {
  std::string project;                         // -p/--project
  std::string stage;                           // the argument
  std::string displayName = kKeepDisplayName;  // --display-name
  flags::Stage type;                           // --type; empty: the current one
};

vandrel::Error runUpdateProject(Env& env, const ProjectOptions& options);
vandrel::Error runUpdateStage(Env& env, const StageOptions& options);

// Each registers its command's flags and adds it to the group.
void AddProject(cli::Command& group);
void AddStage(cli::Command& group);

}  // namespace commands::update
