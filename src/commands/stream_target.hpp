#pragma once
// The running component that exec and local-connect reach. Only one command runs per process, so
// the two commands share these values.

#include <string>

#include "cli/completions.hpp"

namespace commands {

extern std::string project;    // -p/--project
extern std::string stage;      // -s/--stage
extern std::string component;  // the first positional argument

// The components running on the stage named by -p/-s when the shell asks, for every position.
cli::CompletionFunc StageComponents();

}  // namespace commands
