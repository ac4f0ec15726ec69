#pragma once
// The project of a command that takes it as its positional argument rather than with -p.

#include <string>

#include "commands/env.hpp"

namespace commands {

// `given` when it is not empty, else the active default project unless that is blank, else "".
std::string ProjectOrDefault(const Env& env, const std::string& given);

}  // namespace commands
