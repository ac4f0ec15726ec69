/*
 * Lists the builds of a project with their commit, build time and status. The project flag fills
 * the module's options, the handler passes them to runListBuild, and that function checks the
 * project, requests the builds and lets RenderList print them by its view.
 */
#include "commands/list/build.hpp"

#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

// Defined before the command, whose handler keeps a reference to it.
BuildOptions buildOptions;

cli::Command buildCmd{{
    .use = "build",
    .short_help = "List builds",
    .long_help = "Lists all available builds.",
    .example = "  vandrel list build -p my-project",
    .aliases = {"builds"},
    .pre_run = middleware::Chain,
    .run = Handle(buildOptions, runListBuild),
}};

}  // namespace

vandrel::Error runListBuild(Env& env, const BuildOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  // The view sets no notFoundIsEmpty, unlike the auto-build and auto-release listings, so the
  // default applies to a not-found answer.
  ListView<vandrel::Build> view{
      .columns = {{"build", [](const vandrel::Build& b) { return b.GetName(); }},
                  {"commit", [](const vandrel::Build& b) { return ShortCommit(b.GetCommit()); }},
                  {"built at",
                   [clock = utils::ClockOf(env.ctx)](const vandrel::Build& b) {
                     // The clock was taken from the run's context when the view was built, and
                     // each row asks it for the current time.
                     return utils::FormatTimeStamp(b.GetBuildTs(), clock->Now());
                   }},
                  {"status", [](const vandrel::Build& b) { return BuildStatus(b.GetStatus()); }}},
      .emptyWarning = "No builds found for project '" + options.project + "'",
      .failure = "Failed to get builds",
      .timeKey = [](const vandrel::Build& b) { return b.GetBuildTs(); },
  };
  // The request uses the run's context and is complete before RenderList starts.
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectBuildsGet(env.ctx, options.project).Execute();
  }));
}

void AddBuild(cli::Command& group) {
  AddProjectFlag(buildCmd, buildOptions.project);
  group.AddCommand(buildCmd);
}

}  // namespace commands::list
