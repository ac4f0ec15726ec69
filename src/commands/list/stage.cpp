/*
 * Lists a project's stages with type and coloured status, plus a deletion time for archived ones.
 * AddStage binds the flags to stageOptions; a run checks the project, lets stageView describe the
 * table and passes that view with the result of one request to RenderList. The status column goes
 * through stageStatus, which takes its colour from stageColor.
 */
#include "commands/list/stage.hpp"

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

// Red is the fallback, so a failure, an empty status and a status not named here all stand out in
// the same way.
message::Cell stageColor(const std::string& status) {
  const std::string_view state = status;
  if (state == "running") return Green(status);
  if (state == "suspended") return Yellow(status);
  if (state == "pending" || state == "archived") return Gray(status);
  return Red(status);
}

// Built in place: a list of thousands builds this for every row.
message::Cell stageStatus(const vandrel::Stage& s) {
  message::Cell cell = stageColor(s.GetStatus());
  // The suffix is added after the colour has been chosen from the bare status; a running stage
  // with an Outpost URI reads "running (on Outpost)" and still counts as running.
  if (!s.GetOutpostUri().empty()) cell += " (on Outpost)";
  return cell;
}

ListView<vandrel::Stage> stageView(const Env& env, const StageOptions& options) {
  ListView<vandrel::Stage> view{
      .columns = {{"stage",
                   [](const vandrel::Stage& s) { return NameWithDisplay(s.GetName(), s.GetDisplayName()); }},
                  {"type", [](const vandrel::Stage& s) { return s.GetType(); }},
                  {"status", stageStatus}},
      .sortKey = [](const vandrel::Stage& s) -> const std::string& { return s.GetName(); },
      .emptyWarning = "No stages found for project '" + options.project + "'",
      .failure = "Failed to get stages",
  };
  // Added last, so the three basic columns keep their places with or without --archived.
  if (options.archived) {
    view.columns.push_back(
        {"deletion due", [clock = utils::ClockOf(env.ctx)](const vandrel::Stage& s) {
           // The time is read from the captured clock on each call.
           return utils::FormatTimeStamp(s.GetDeletionDue(), clock->Now());
         }});
  }
  return view;
}

StageOptions stageOptions;

cli::Command stageCmd{{
    .use = "stage",
    .short_help = "List stages",
    .long_help = "Lists all available stages.",
    .example = "  vandrel list stage -p my-project",
    .aliases = {"stages"},
    .pre_run = middleware::Chain,
    .run = Handle(stageOptions, runListStage),
}};

}  // namespace

vandrel::Error runListStage(Env& env, const StageOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  // One archived flag both filters the request and shapes the view, which keeps the deletion
  // column together with the stages it is meant for.
  return RenderList(env, stageView(env, options), env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesGet(env.ctx, options.project)
        .Archived(options.archived)
        .Execute();
  }));
}

void AddStage(cli::Command& group) {
  AddProjectFlag(stageCmd, stageOptions.project, "name of project");
  stageCmd.Flags().Bool(&stageOptions.archived, "archived", "", false, "show archived stages");
  group.AddCommand(stageCmd);
}

}  // namespace commands::list
