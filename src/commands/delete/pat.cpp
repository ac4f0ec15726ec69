/*
 * Deletes the personal access token of a project. The command takes no argument, so Handle is
 * given only the options and the handler, and the project flag bound in AddPat is the sole input.
 */
#include "commands/delete/pat.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::del {

namespace {

PatOptions patOptions;

cli::Command patCmd{{
    .use = "pat",
    .short_help = "Delete a project's personal access token",
    .long_help = "Deletes the personal access token (PAT) associated with a project, if any.",
    .example = "  vandrel delete pat -p my-project",
    .aliases = {"personal-access-token"},
    .pre_run = middleware::Chain,
    .run = Handle(patOptions, runDeletePat),
}};

}  // namespace

vandrel::Error runDeletePat(Env& env, const PatOptions& options) {
  // The empty list means there is no further name to check besides the project; the lambda holds
  // the request for RunProjectChange to send.
  return RunProjectChange(
      env, options.project, {},
      {{"Failed to delete personal access token", "the personal access token may have been deleted"},
       "Personal access token has been deleted for project '" + options.project + "'"},
      [&](vandrel::APIClient& client) {
        return client.PipelineAPI.PipelineProjectsProjectKeysPatDelete(env.ctx, options.project).Execute();
      });
}

void AddPat(cli::Command& group) {
  AddProjectFlag(patCmd, patOptions.project);
  group.AddCommand(patCmd);
}

}  // namespace commands::del
