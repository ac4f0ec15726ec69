/*
 * Turns one access key on by passing the key id from the command line to SwitchAccessKey, which
 * the disable command uses too.
 */
#include "commands/enable/access_key.hpp"

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "middleware/chain.hpp"

namespace commands::enable {

namespace {

AccessKeyOptions accessKeyOptions;

cli::Command accessKeyCmd{{
    .use = "access-key <key-id>",
    .short_help = "Enable access-keys",
    .long_help = "Enable access-keys",
    .example = "  vandrel enable access-key <key-id>",
    .aliases = {"access-keys"},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(accessKeyOptions, runEnableAccessKey, &AccessKeyOptions::key),
}};

}  // namespace

vandrel::Error runEnableAccessKey(Env& env, const AccessKeyOptions& options) {
  // true is the state asked for; the disable command makes the same call with false and its own
  // verb.
  return SwitchAccessKey(env, options.key, true, "enable");
}

void AddAccessKey(cli::Command& group) { group.AddCommand(accessKeyCmd); }

}  // namespace commands::enable
