#pragma once
// The verb groups, in the order the root lists them: one table of the word, the one-line help and
// the start-up steps of the group's subcommands.

#include "cli/command.hpp"

namespace commands {

// Start-up: makes every group and runs its subcommands' steps (flags, completion, adding the
// command), in table order. It runs after the configuration is loaded (the project flags take
// their defaults from it) and before the root is assembled.
void InitGroups();

// Adds the groups to `root`.
void addSubcommands(cli::Command& root);

}  // namespace commands
