/*
 * Builds the record of a verb group whose handler prints help, and demands at least one argument.
 */
#include "commands/group.hpp"

#include "cli/args.hpp"

namespace commands {

cli::CommandInfo GroupInfo(std::string use, std::string shortHelp) {
  return {.use = std::move(use), .short_help = std::move(shortHelp), .run = cli::ShowHelp};
}

void InitGroup(cli::Command& group) { group.args = cli::MinimumNArgs{1}; }

}  // namespace commands
