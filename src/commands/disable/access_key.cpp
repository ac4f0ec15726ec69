/*
 * Turns one access key off by passing the key id from the command line to SwitchAccessKey, which
 * the enable command uses too.
 */
#include "commands/disable/access_key.hpp"

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "middleware/chain.hpp"

namespace commands::disable {

namespace {

AccessKeyOptions accessKeyOptions;

cli::Command accessKeyCmd{{
    .use = "access-key <key-id>",
    .short_help = "Disable access-keys",
    .long_help = "Disable access-keys",
    .example = "  vandrel disable access-key <key-id>",
    .aliases = {"access-keys"},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(accessKeyOptions, runDisableAccessKey, &AccessKeyOptions::key),
}};

}  // namespace

vandrel::Error runDisableAccessKey(Env& env, const AccessKeyOptions& options) {
  // false is the state asked for; the enable command makes the same call with true and its own
  // verb.
  return SwitchAccessKey(env, options.key, false, "disable");
}

void AddAccessKey(cli::Command& group) { group.AddCommand(accessKeyCmd); }

}  // namespace commands::disable
