/*
 * Adds or updates one named workload identity in a stage configuration. The list of identities is
 * read, changed in memory and written back through three callbacks given to ReadModifyWrite. The
 * edit callback changes the list and, in the same step, prepares the texts for success and
 * failure. All options come from one file-wide object filled by the flags.
 */
#include <algorithm>

#include "cli/args.hpp"
#include "commands/add/config_identity.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/stage_config.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "operations/record_edits.hpp"
#include "operations/stage_config.hpp"

namespace commands::add {

namespace {

// Must stay above the command object, whose initializer uses its fields, and must outlive the
// flags, which keep writing to it by address.
ConfigIdentityOptions configIdentityOptions;

cli::Command configIdentityCmd{{
    .use = "config-identity <config>",
    .short_help = "Add workload identity to config",
    .long_help =
        "Adds a workload identity to an existing configuration. The provided identity will be linked to a cloud "
        "specific workload identity (IAM) at release-time if any of the components within the project manifest has "
        "the same identity name defined. Once linked, the component will be able to consume cloud resources at "
        "runtime based on trust and permissions assigned to the workload identity on the cloud. At least one of "
        "aws-role-arn, azure-client-id or gcp-service-account must be provided.",
    .example = "\n"
               "  vandrel add config-identity my-config -p my-project -s my-stage --identity my-identity "
               "--aws-role-arn arn:aws:iam::123456789012:role/my-role\n"
               "  vandrel add config-identity my-config -p my-project -s my-stage --identity my-identity "
               "--azure-client-id 00000000-0000-0000-0000-000000000000\n"
               "  vandrel add config-identity my-config -p my-project -s my-stage --identity my-identity "
               "--gcp-service-account my-sa@my-project.iam.gserviceaccount.com",
    .args = cli::MinimumNArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configIdentityOptions, runAddConfigIdentity, &ConfigIdentityOptions::config),
    .valid_args_function = StageConfigs(configIdentityOptions.project, configIdentityOptions.stage),
}};

// Edits `list` in place and sends nothing itself. The returned Change asks for the write and
// carries its messages, so the success text is composed before the write has happened.
Change setIdentity(Identities& list, const ConfigIdentityOptions& o) {
  // The four arguments of NewIdentity are all plain strings, so a changed order would still
  // compile and would put a value under the wrong cloud. The result tells whether an entry was
  // already there, which picks "updated" or "added" below.
  bool updated = operations::SetIdentity(list, operations::NewIdentity(o.identity, o.aws, o.azure, o.gcp),
                                         operations::IdentitySlot::LastOfName);
  return Change::Write({{"Failed to add workload identity to configuration", operations::kIdentitiesUnsettled},
                        "Config-Identity '" + o.identity + "' for config '" +
                            ConfigName(o.config, o.project, o.stage) + "' has been " +
                            (updated ? "updated" : "added")});
}

}  // namespace

// Runs the checks that need only the options first, then leaves the order of read, edit and write
// to ReadModifyWrite.
vandrel::Error runAddConfigIdentity(Env& env, const ConfigIdentityOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) return err;
  // One of the three is enough and several may be combined: a role ARN together with a service
  // account passes. The test comes before the read, so a call without any of them never fetches
  // the identities.
  if (options.aws.empty() && options.azure.empty() && options.gcp.empty()) {
    message::Error(
        "Please provide at least one of the following flags: --aws-role-arn, --azure-client-id or "
        "--gcp-service-account");
    return {};
  }
  // The callbacks capture `env` and `options` by reference, so they are valid only while this
  // function is running and must not be kept for later.
  return ReadModifyWrite(
      env, {.what = "current workload-identities"},
      [&] { return ReadIdentities(env, options.project, options.stage, options.config); },
      [&](Identities& list) { return setIdentity(list, options); },
      [&](Identities&& list) {
        // `list` has a name here and so counts as an lvalue despite its && type; without std::move
        // it would not be passed on as an rvalue.
        return WriteIdentities(env, options.project, options.stage, options.config, std::move(list));
      });
}

// Binds each flag to a field of the file-wide options and then hangs the command into the group.
void AddConfigIdentity(cli::Command& group) {
  AddProjectFlag(configIdentityCmd, configIdentityOptions.project);
  AddStageFlag(configIdentityCmd, configIdentityOptions.stage, configIdentityOptions.project);
  configIdentityCmd.Flags().String(&configIdentityOptions.identity, "identity", "", "",
                                   "name of identity to assign cloud workload identity (IAM) to");
  // The run function does not test the identity name for empty itself; it relies on this mark.
  configIdentityCmd.MarkFlagRequired("identity");
  configIdentityCmd.RegisterFlagCompletion(
      "identity",
      InTypedConfig(completion::CompletionType::Identity, configIdentityOptions.project, configIdentityOptions.stage));
  // The three cloud flags are not marked as required one by one, since any of them will do; the
  // run function tests them together.
  configIdentityCmd.Flags().String(&configIdentityOptions.aws, "aws-role-arn", "", "",
                                   "AWS IAM Role ARN, e.g.: arn:aws:iam::123456789012:role/my-aws-iam-role");
  configIdentityCmd.Flags().String(&configIdentityOptions.azure, "azure-client-id", "", "",
                                   "Azure Application (client) ID, e.g. 8c805272-486f-48dc-b6d0-f51d45ef633d");
  configIdentityCmd.Flags().String(&configIdentityOptions.gcp, "gcp-service-account", "", "",
                                   "'GCP IAM Service Account, e.g. my-sa@my-project.iam.gserviceaccount.com");
  group.AddCommand(configIdentityCmd);
}

}  // namespace commands::add
