/*
 * Removes a project's auto-build configuration, but reads it first and sends the delete only if
 * the read returned one. A 404 on the read is a normal outcome that ends with a warning and no
 * error, while other failures and an answer without a record stop the run. The delete's result
 * goes to ReportChange.
 */
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/remove/auto_build.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::remove {

namespace {

AutoBuildOptions autoBuildOptions;

cli::Command autoBuildCmd{{
    .use = "auto-build",
    .short_help = "Remove auto-builds",
    .long_help = "Remove auto-build from a specific project.",
    .example = "  vandrel remove auto-build -p my-project",
    .aliases = {"auto-builds"},
    .pre_run = middleware::Chain,
    .run = Handle(autoBuildOptions, runRemoveAutoBuild),
}};

}  // namespace

vandrel::Error runRemoveAutoBuild(Env& env, const AutoBuildOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  auto existing = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectWebhooksBuildGet(env.ctx, options.project).Execute();
  });
  bool none = AnsweredNotFound(existing.response);
  if (none) {
    // Dereferencing is fine here because AnsweredNotFound is true only when a response is present.
    // The 404 goes to the debug printer instead of being reported as a failure.
    utils::PrintResponseDebug(*existing.response);
  } else if (vandrel::Error err = utils::PrintResponse(existing.response, existing.err, "Failed to get auto-build")) {
    return err;
  }
  // A successful answer without a record does not prove that a configuration exists, so the run
  // ends here with an error instead of deleting.
  if (!none && !existing.value) return HeldNothing("auto-build");
  if (none) {
    message::Warning("There is no auto-build configuration for project '" + options.project + "'");
    return {};
  }
  return ReportChange(env,
                      {{"Failed to delete auto-build", "the auto-build may have been removed"},
                       "Auto-Build configuration for project '" + options.project + "' has been removed"},
                      env.session.WithClient([&](vandrel::APIClient& client) {
                        return client.PipelineAPI
                            .PipelineProjectsProjectWebhooksBuildDelete(env.ctx, options.project)
                            .Execute();
                      }));
}

void AddAutoBuild(cli::Command& group) {
  AddProjectFlag(autoBuildCmd, autoBuildOptions.project);
  group.AddCommand(autoBuildCmd);
}

}  // namespace commands::remove
