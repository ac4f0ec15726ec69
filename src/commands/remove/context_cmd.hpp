#pragma once
// The command group "remove". Its subcommands add themselves to it in Init.
// The namespace is "removecmd": "remove" is taken by the C library function that deletes a file.

#include "cli/command.hpp"

namespace removecmd {

extern cli::Command Context;

// The group's start-up step: its argument rule, then one step per subcommand, in file order.
void Init();

}  // namespace removecmd
