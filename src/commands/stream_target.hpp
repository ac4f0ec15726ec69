#pragma once
// The running component that exec and local-connect reach, and the flags that name its project
// and stage. Only one command runs per process, so the two commands share these values.

#include <string>

#include "cli/command.hpp"

namespace commands {

extern std::string project;    // -p/--project
extern std::string stage;      // -s/--stage
extern std::string component;  // the first positional argument

// -p/--project, its default the active configuration's default project as the configuration
// stands at start-up and required only when there is none, and the required -s/--stage.
void AddTargetFlags(cli::Command& command);

}  // namespace commands
