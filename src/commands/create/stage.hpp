#pragma once
// "vandrel create stage <stage>": create a stage.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"
#include "flags/stage.hpp"

namespace commands::create {

struct StageOptions {
  std::string project;      // -p/--project
  std::string stage;        // the argument
  std::string displayName;  // --display-name
  flags::Stage type;        // --type
  std::string outpost;      // --outpost-uri: the outpost's name, looked up for its address
};

vandrel::Error runCreateStage(Env& env, const StageOptions& options);

// Registers the command's flags and adds it to the group.
void AddStage(cli::Command& group);

}  // namespace commands::create
