#pragma once
// The command group "delete". Its subcommands add themselves to it in Init.
// The namespace is "deletecmd": "delete" is taken by a C++ keyword.

#include "cli/command.hpp"

namespace deletecmd {

extern cli::Command Context;

// The group's start-up step: its argument rule, then one step per subcommand, in file order.
void Init();

}  // namespace deletecmd
