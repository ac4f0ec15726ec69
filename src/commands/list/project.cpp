/*
 * Lists projects with their repository, plus a deletion time when the archived ones are asked for.
 * AddProject binds both flags to projectOptions; a run builds the view from them, makes one
 * request with the same flags and passes both to RenderList. No target check comes first, because
 * the command takes no project name.
 */
#include "commands/list/project.hpp"

#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

ProjectOptions projectOptions;

cli::Command projectCmd{{
    .use = "project",
    .short_help = "List projects",
    .long_help = "Lists all available projects.",
    .example = "  vandrel list project --all",
    .aliases = {"projects"},
    .pre_run = middleware::Chain,
    .run = Handle(projectOptions, runListProject),
}};

}  // namespace

vandrel::Error runListProject(Env& env, const ProjectOptions& options) {
  ListView<vandrel::Project> view{
      .columns = {{"project",
                   [](const vandrel::Project& p) { return NameWithDisplay(p.GetName(), p.GetDisplayName()); }},
                  {"repository", [](const vandrel::Project& p) { return p.GetRepoUrl(); }}},
      .sortKey = [](const vandrel::Project& p) -> const std::string& { return p.GetName(); },
      .emptyWarning = "No projects found",
      .failure = "Failed to get projects",
  };
  if (options.archived) {
    // The lambda keeps its own clock handle and asks it for the time on each call, not once for
    // the whole table.
    view.columns.push_back({"deletion due", [clock = utils::ClockOf(env.ctx)](const vandrel::Project& p) {
                              return utils::FormatTimeStamp(p.GetDeletionDue(), clock->Now());
                            }});
  }
  // The archived flag sent here is the one that added the column above, so the rows and the
  // columns agree.
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsGet(env.ctx)
        .All(options.all)
        .Archived(options.archived)
        .Execute();
  }));
}

void AddProject(cli::Command& group) {
  projectCmd.Flags().Bool(&projectOptions.all, "all", "", false, "show all projects");
  projectCmd.Flags().Bool(&projectOptions.archived, "archived", "", false, "show archived projects");
  // With the flags excluding each other, a command line turns on at most one of the two request
  // filters.
  projectCmd.MarkFlagsMutuallyExclusive({"all", "archived"});
  group.AddCommand(projectCmd);
}

}  // namespace commands::list
