#pragma once
// The verb groups, in the order the root lists them.

#include "cli/command.hpp"

namespace commands {

// Start-up: the root-level commands register their flags, every group its subcommands and theirs.
// It runs after the configuration is loaded (the project flags take their defaults from it) and
// before the root is assembled.
void InitGroups();

// Adds the root-level commands and the groups to `root`.
void addSubcommands(cli::Command& root);

}  // namespace commands
