#pragma once
// "vandrel create stage <stage>": create a stage.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"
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

void AddStage(cli::Command& group);

}  // namespace commands::create
