#pragma once
// The command group "restart". Its subcommands add themselves to it in Init.

#include "cli/command.hpp"

namespace restart {

extern cli::Command Context;

// The group's start-up step: its argument rule, then one step per subcommand, in file order.
void Init();

}  // namespace restart
