/*
 * Shows the name of a project's personal access token as a single record. AddPat binds the project
 * flag to patOptions, the object the command was built with, and adds the command to the group. A
 * run checks the project first, then sends one request and hands the result to RenderRecord,
 * together with a view that holds the column and the messages.
 */
#include "commands/list/pat.hpp"

#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

PatOptions patOptions;

cli::Command patCmd{{
    .use = "pat",
    .short_help = "Show a project's personal access token name",
    .long_help = "Shows the name associated with the project's personal access token (PAT), if one is configured.",
    .example = "  vandrel list pat -p my-project",
    .aliases = {"personal-access-token"},
    .annotations = {{"subcommand", "pat"}},
    .pre_run = middleware::Chain,
    .run = Handle(patOptions, runListPat),
}};

}  // namespace

vandrel::Error runListPat(Env& env, const PatOptions& options) {
  // Comes before the view and the request, so a rejected project name costs no call.
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  RecordView<vandrel::ProjectPatResponse> view{
      .columns = {{"name", [](const vandrel::ProjectPatResponse& pat) { return pat.GetName(); }}},
      .emptyWarning = "No personal access token configured for project '" + options.project + "'",
      .failure = "Failed to get personal access token",
      .notFoundIsEmpty = true,
  };
  return RenderRecord(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectKeysPatGet(env.ctx, options.project).Execute();
  }));
}

void AddPat(cli::Command& group) {
  AddProjectFlag(patCmd, patOptions.project);
  group.AddCommand(patCmd);
}

}  // namespace commands::list
