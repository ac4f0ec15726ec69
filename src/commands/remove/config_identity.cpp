/*
 * Takes one workload identity out of a stage configuration's list and writes the list back. The
 * parser fills the one options object here, Handle passes it to the run function, and that checks
 * the names before giving ReadModifyWrite its read, edit and write steps. AddConfigIdentity has to
 * run before the command line is parsed, because it binds the flags to that object.
 */
#include <algorithm>

#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/remove/config_identity.hpp"
#include "commands/stage_config.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "operations/record_edits.hpp"
#include "operations/stage_config.hpp"

namespace commands::remove {

namespace {

// Must outlive parsing and completion, since the flags write into its strings and StageConfigs
// keeps references to them.
ConfigIdentityOptions configIdentityOptions;

cli::Command configIdentityCmd{{
    .use = "config-identity <config>",
    .short_help = "Remove workload identity from config",
    .long_help = "Removes a workload identity from existing configuration. This will remove all granted cloud "
                 "specific workload identity (IAM) tokens and credentials from provided identity at next release.",
    .example = "  vandrel remove config-identity my-config -p my-project -s my-stage --identity my-identity",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configIdentityOptions, runRemoveConfigIdentity, &ConfigIdentityOptions::config),
    .valid_args_function = StageConfigs(configIdentityOptions.project, configIdentityOptions.stage),
}};

Change dropIdentity(Identities& list, const ConfigIdentityOptions& o) {
  std::string config = ConfigName(o.config, o.project, o.stage);
  // The result is a count, and zero means no entry matched, so the list is unchanged and there is
  // nothing to write.
  if (operations::DropIdentities(list, o.identity) == 0) {
    message::Error("Config-Identity '" + o.identity + "' does not exist in config '" + config + "'");
    return Change::Nothing();
  }
  return Change::Write({{"Failed to remove workload-identity", operations::kIdentitiesUnsettled},
                        "Config-Identity '" + o.identity + "' for config '" + config + "' has been removed"});
}

}  // namespace

vandrel::Error runRemoveConfigIdentity(Env& env, const ConfigIdentityOptions& options) {
  // A refused name returns here, before the list is read or written.
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) return err;
  return ReadModifyWrite(
      env, {.what = "workload-identity"},
      [&] { return ReadIdentities(env, options.project, options.stage, options.config); },
      [&](Identities& list) { return dropIdentity(list, options); },
      [&](Identities&& list) {
        // The write takes the list as dropIdentity left it, so identities that are to stay must
        // still be in it.
        return WriteIdentities(env, options.project, options.stage, options.config, std::move(list));
      });
}

void AddConfigIdentity(cli::Command& group) {
  AddProjectFlag(configIdentityCmd, configIdentityOptions.project);
  AddStageFlag(configIdentityCmd, configIdentityOptions.stage, configIdentityOptions.project);
  configIdentityCmd.Flags().String(&configIdentityOptions.identity, "identity", "", "",
                                   "name of identity to be removed");
  group.AddCommand(configIdentityCmd);
}

}  // namespace commands::remove
