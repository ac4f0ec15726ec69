#pragma once
// "vandrel list stage": a project's stages by name, with type and status.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct StageOptions {
  std::string project;    // -p/--project
  bool archived = false;  // --archived: the archived stages, with their deletion time
};

vandrel::Error runListStage(Env& env, const StageOptions& options);

void AddStage(cli::Command& group);

}  // namespace commands::list
