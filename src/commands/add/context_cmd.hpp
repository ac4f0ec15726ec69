#pragma once
// The command group "add". Its subcommands add themselves to it in Init.

#include "cli/command.hpp"

namespace add {

extern cli::Command Context;

// The group's start-up step: its argument rule, then one step per subcommand, in file order.
void Init();

}  // namespace add
