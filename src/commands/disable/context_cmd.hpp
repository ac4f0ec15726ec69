#pragma once
// The command group "disable". Its subcommands add themselves to it in Init.

#include "cli/command.hpp"

namespace disable {

extern cli::Command Context;

// The group's start-up step: its argument rule, then one step per subcommand, in file order.
void Init();

}  // namespace disable
