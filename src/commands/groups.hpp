#pragma once
// The verb groups, in the order the root lists them.

#include "cli/command.hpp"

namespace commands {

// Start-up: every group registers its subcommands and their flags. It runs after the configuration
// is loaded (the project flags take their defaults from it) and before the root is assembled.
void InitGroups();

// Adds the groups to `root`.
void addSubcommands(cli::Command& root);

}  // namespace commands
