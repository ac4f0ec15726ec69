#pragma once
// "vandrel login": the device login against --endpoint or the active configuration's endpoint,
// whatever session is stored.

#include <string>

#include "cli/command.hpp"

namespace login {

extern cli::Command LoginCmd;
// --endpoint
extern std::string endpoint;

// Registers the command's flag; once per process, before the command line is parsed.
void Init();

}  // namespace login
