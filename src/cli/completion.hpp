#pragma once
// Shell completion. The hidden request "__complete <words...> <word under the cursor>" answers one
// candidate per line and then ":<directive>"; the visible "completion <shell>" prints a script that
// makes the shell ask it. Commands only register completion functions: flag values through
// Command::RegisterFlagCompletion, positional arguments through CommandInfo::valid_args_function.
//
// The request parses the typed flags into their variables, then runs the persistent pre-run with
// the request command itself (its path contains "__complete"), and only then asks the completion
// function, so that completers see the flags already typed. The commands' own pre-runs do not run.
//
// Environment switches, named after the root command in upper case: <ROOT>_ACTIVE_HELP=0 drops hint
// entries; <ROOT>_COMPLETION_DESCRIPTIONS=false drops the descriptions after a tab.

#include <cstdlib>

#include "cli/command.hpp"

namespace cli {

inline constexpr const char* kCompleteRequestName = "__complete";

// The visible subcommands of `command` whose names begin with `toComplete`, each with its short
// help as the description.
Completions SubcommandCandidates(const Command& command, const std::string& toComplete);

// Adds "__complete" and "completion" (with bash, zsh, fish and powershell) to the root.
void AddCompletionCommands(Command& root, EnvLookup env = [](const char* name) { return std::getenv(name); });

}  // namespace cli
