/*
 * Lists the workload identities of one configuration, each with the cloud identities bound to it.
 * The iam column gathers up to three bindings into one cell of several lines, and the remaining
 * work follows the usual path: check the target, describe the view, render the response.
 */
#include "commands/list/config_identity.hpp"

#include "cli/args.hpp"
#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

ConfigIdentityOptions configIdentityOptions;

cli::Command configIdentityCmd{{
    .use = "config-identity <config>",
    .short_help = "List workload identities",
    .long_help = "Lists all configured workload identities for given configuration.",
    .example = "  vandrel list config-identity my-config -p my-project -s my-stage",
    .aliases = {"config-identities"},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configIdentityOptions, runListConfigIdentity, &ConfigIdentityOptions::config),
    .valid_args_function = StageConfigs(configIdentityOptions.project, configIdentityOptions.stage),
}};

// One line per bound cloud, the later ones indented under the first inside the cell.
std::string iamCell(const vandrel::WorkloadIdentityConfiguration& identity) {
  std::vector<std::string> lines;
  // The three tests are independent, so an identity bound to several clouds shows them all, in
  // this fixed order, and one bound to none gets an empty cell.
  if (auto aws = identity.GetAwsOk()) lines.push_back("AWS: " + aws->GetRoleArn());
  if (auto gcp = identity.GetGcpOk()) lines.push_back("GCP: " + gcp->GetServiceAccount());
  if (auto azure = identity.GetAzureOk()) lines.push_back("Azure: " + azure->GetClientId());
  // The indent belongs to the separator, so it goes before every line but the first. With AWS and
  // GCP bound, the cell holds the AWS line, a line break, eleven blanks and the GCP line; a single
  // binding has no indent at all.
  return Join(lines, "\n" + std::string(11, ' '));
}

}  // namespace

vandrel::Error runListConfigIdentity(Env& env, const ConfigIdentityOptions& options) {
  // Project, stage and configuration are all needed for the request path, so all three are checked
  // before it is sent.
  if (vandrel::Error err =
          CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) {
    return err;
  }
  // A row can be several lines high, hence the separator between rows. The empty warning reads
  // like "my-config (my-project/my-stage)" inside its quotes.
  ListView<vandrel::WorkloadIdentityConfiguration> view{
      .columns = {{"identity", [](const vandrel::WorkloadIdentityConfiguration& i) { return i.GetIdentity(); }},
                  {"iam", iamCell}},
      .emptyWarning = "No config-identities found for config '" + options.config + " (" + options.project + "/" +
                      options.stage + ")'",
      .failure = "Failed to get configs",
      .rowSeparator = true,
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigIdentitiesGet(env.ctx, options.project,
                                                                      options.stage, options.config)
        .Execute();
  }));
}

// The configuration itself has no flag: it is the one positional argument, which Handle stores
// through the member pointer given above.
void AddConfigIdentity(cli::Command& group) {
  AddProjectFlag(configIdentityCmd, configIdentityOptions.project, "name of project");
  AddStageFlag(configIdentityCmd, configIdentityOptions.stage, configIdentityOptions.project);
  group.AddCommand(configIdentityCmd);
}

}  // namespace commands::list
