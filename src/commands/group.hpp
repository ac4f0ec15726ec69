#pragma once
// The shape every verb group shares: it runs nothing of its own but shows its help, so a word
// that names none of its subcommands is answered with the list of those that exist.

#include <string>

#include "cli/command.hpp"

namespace commands {

// A group record: its verb, its one-line help and the help-printing handler.
cli::CommandInfo GroupInfo(std::string use, std::string shortHelp);

// The argument rule of every group, set by its start-up step: at least one word after the verb.
void InitGroup(cli::Command& group);

}  // namespace commands
