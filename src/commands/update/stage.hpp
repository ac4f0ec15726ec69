#pragma once
// "vandrel update stage <stage>": update a stage.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"
#include "commands/update/display_name.hpp"
#include "flags/stage.hpp"

namespace commands::update {

struct StageOptions {
  std::string project;                         // -p/--project
  std::string stage;                           // the argument
  std::string displayName = kKeepDisplayName;  // --display-name
  flags::Stage type;                           // --type; empty: the current one
};

vandrel::Error runUpdateStage(Env& env, const StageOptions& options);

void AddStage(cli::Command& group);

}  // namespace commands::update
