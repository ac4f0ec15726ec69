/*
 * Shows the build webhook of one project as a single record with its endpoint and secret.
 * AddAutoBuild binds the project flag to the module's options, and on a run the handler passes
 * those options to runListAutoBuild, which checks the project, makes the request and gives the
 * answer to RenderRecord.
 */
#include "commands/list/auto_build.hpp"

#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "utils/settings/config_active.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

// The flag writes into this object and the handler reads it by reference, so it has to live as
// long as the command.
AutoBuildOptions autoBuildOptions;

cli::Command autoBuildCmd{{
    .use = "auto-build",
    .short_help = "List auto-builds",
    .long_help = "Lists available auto-builds.",
    .example = "  vandrel list auto-build -p my-project",
    .aliases = {"auto-builds"},
    .annotations = {{"subcommand", "auto-build"}},
    .pre_run = middleware::Chain,
    .run = Handle(autoBuildOptions, runListAutoBuild),
}};

}  // namespace

vandrel::Error runListAutoBuild(Env& env, const AutoBuildOptions& options) {
  // A failed check returns before any request is made.
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  // A RecordView and not a ListView, since the request answers with one webhook. The active
  // endpoint is read from the store once, while the view is built.
  RecordView<vandrel::BuildWebHookResponse> view{
      // The webhook's path is relative to the API address, joined as it stands.
      .columns = {{"endpoint",
                   [endpoint = utils::GetActiveEndpoint(env.store)](const vandrel::BuildWebHookResponse& hook) {
                     return endpoint + hook.GetEndpoint();
                   }},
                  {"secret", [](const vandrel::BuildWebHookResponse& hook) { return hook.GetSecret(); }}},
      .emptyWarning = "There is no auto-build configuration for project '" + options.project + "'",
      .failure = "Failed to get auto-build",
      .notFoundIsEmpty = true,
  };
  return RenderRecord(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectWebhooksBuildGet(env.ctx, options.project).Execute();
  }));
}

void AddAutoBuild(cli::Command& group) {
  // NeverRequired lets a run without a project reach CheckTarget, which reports it.
  AddProjectFlag(autoBuildCmd, autoBuildOptions.project, "name of the project", ProjectRule::NeverRequired);
  group.AddCommand(autoBuildCmd);
}

}  // namespace commands::list
