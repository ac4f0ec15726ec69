#pragma once
// "vandrel exec": runs a command in a running component with the local console attached to it.

#include "cli/command.hpp"

namespace commands {

extern cli::Command ExecCmd;

// Registers the command's flags; once per process, after the configuration is loaded (the
// project flag's default) and before the command line is parsed.
void InitExec();

}  // namespace commands
