/*
 * Prints a project's releases in two shapes, chosen by whether a stage is given. Without one,
 * listCurrent reads the stages and currentRows asks for the current release of each; with one,
 * listHistory reads that stage's releases and historyRows turns each into a row. Both row builders
 * call releasedCell, which makes a further request for the user behind the release, so the number
 * of requests grows with the number of rows.
 */
#include "commands/list/release.hpp"

#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"
#include "vandrel/api_default.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

ReleaseOptions releaseOptions;

cli::Command releaseCmd{{
    .use = "release",
    .short_help = "List releases",
    .long_help = "Lists all releases currently deployed per stage.",
    .example = "  vandrel list release -p my-project -s my-stage",
    .aliases = {"releases"},
    .pre_run = middleware::Chain,
    .run = Handle(releaseOptions, runListRelease),
}};

// "<time> by <user name>", the user looked up for this row alone; with `displayLine` the release's
// display name on a line above.
vandrel::Error releasedCell(Env& env, const vandrel::Release& release, bool displayLine, std::string& cell) {
  // The text goes out through cell because the return value is taken by the error; when the lookup
  // fails, cell is left as it was.
  auto [user, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.DefaultAPI.UsersUserGet(env.ctx, release.GetReleasedBy()).Execute();
  });
  if (vandrel::Error failed = utils::PrintResponse(response, err, "Failed to get user")) return failed;
  // If the lookup succeeds without a user, the name stays blank and the text ends in "by ".
  cell = utils::FormatTimeStamp(release.GetReleaseTs(), utils::ClockOf(env.ctx)->Now()) + " by " +
         (user ? user->GetName() : "");
  // Has to follow the assignment above, since it puts the display name in front of the finished
  // text, as in "Spring rollout", a line break, then "<time> by <user name>".
  if (displayLine) cell = release.GetDisplayName() + "\n" + cell;
  return {};
}

// GetConfig is read only once HasConfig has confirmed a config; otherwise a grey dash fills the
// column.
message::Cell configCell(const vandrel::Release& release) {
  return release.HasConfig() ? release.GetConfig().GetName() : Gray("-");
}

// History: green only for the active deployed release.
message::Cell historyStatus(const vandrel::Release& release) {
  const std::string& status = release.GetStatus();
  // Stricter than currentStatus: here "pending" is as red as "failed", while the current view
  // shows it in yellow.
  if (status != "deployed") return Red(status);
  return release.GetActive() ? Green(status) : Gray(status);
}

// Current view: a suspended stage shows so whatever its release says.
message::Cell currentStatus(const vandrel::Stage& stage, const vandrel::Release& release) {
  // The stage's state replaces the release status before a colour is picked, so a suspended stage
  // whose release failed is yellow and not red.
  const std::string status = stage.GetStatus() == "suspended" ? "suspended" : release.GetStatus();
  if (status == "failed") return Red(status);
  if (status == "pending" || status == "suspended") return Yellow(status);
  // Whatever is not named above ends up green, including a status this code does not know.
  return Green(status);
}

// The cells must keep the column order set in listHistory, whose columns have empty getters
// because the rows are filled here.
vandrel::Error historyRows(Env& env, const vandrel::Release& release, std::vector<Row>& rows) {
  std::string released;
  if (vandrel::Error err = releasedCell(env, release, !release.GetDisplayName().empty(), released)) return err;
  rows.push_back({release.GetBuild().GetName(), configCell(release), released, historyStatus(release)});
  return {};
}

// Whatever the current-release read answers but a release means the stage has none.
vandrel::Error currentRows(Env& env, const ReleaseOptions& options, const vandrel::Stage& stage,
                           std::vector<Row>& rows) {
  auto current = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageCurrentReleaseGet(env.ctx, options.project, stage.GetName())
        .Execute();
  });
  if (current.err || !current.value) {
    // Five cells, to match the columns of listCurrent. The read's own error is not passed on, so a
    // stage without a release does not count as a failure, whereas a failed user lookup below
    // does.
    rows.push_back({stage.GetName(), Gray("none"), Gray("-"), Gray("-"), Gray("-")});
    return {};
  }
  const vandrel::Release& release = *current.value;
  std::string released;
  // HasDisplayName decides about the extra line here, while the history tests for an empty name.
  if (vandrel::Error err = releasedCell(env, release, release.HasDisplayName(), released)) return err;
  rows.push_back(
      {stage.GetName(), release.GetBuild().GetName(), configCell(release), released, currentStatus(stage, release)});
  return {};
}

// Ordered by release time through timeKey, not by a name. The rows callback holds env by
// reference, which works because the view is used up before this function returns.
vandrel::Error listHistory(Env& env, const ReleaseOptions& options) {
  ListView<vandrel::Release> view{
      .columns = {{"build", {}}, {"config", {}}, {"released", {}}, {"status", {}}},
      .failure = "Failed to get releases",
      .rows = [&](const vandrel::Release& release, std::vector<Row>& rows) { return historyRows(env, release, rows); },
      .timeKey = [](const vandrel::Release& release) { return release.GetReleaseTs(); },
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageReleasesGet(env.ctx, options.project, options.stage)
        .Execute();
  }));
}

// The view lists stages, not releases: sorting goes by stage name, and each stage's release is
// fetched in the rows callback. Archived stages are filtered out by the request itself.
vandrel::Error listCurrent(Env& env, const ReleaseOptions& options) {
  ListView<vandrel::Stage> view{
      .columns = {{"stage", {}}, {"build", {}}, {"config", {}}, {"released", {}}, {"status", {}}},
      .sortKey = [](const vandrel::Stage& stage) -> const std::string& { return stage.GetName(); },
      .failure = "Failed to get stages",
      .rows = [&](const vandrel::Stage& stage,
                  std::vector<Row>& rows) { return currentRows(env, options, stage, rows); },
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesGet(env.ctx, options.project)
        .Archived(false)
        .Execute();
  }));
}

}  // namespace

vandrel::Error runListRelease(Env& env, const ReleaseOptions& options) {
  // The stage is optional, so an empty one has to get through this check, or the listing of all
  // stages could not be reached.
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}})) return err;
  return options.stage.empty() ? listCurrent(env, options) : listHistory(env, options);
}

void AddRelease(cli::Command& group) {
  AddProjectFlag(releaseCmd, releaseOptions.project, "name of project, overrides default in config");
  AddStageFlag(releaseCmd, releaseOptions.stage, releaseOptions.project,
               "name of stage, if provided, lists release history for that stage only", false);
  group.AddCommand(releaseCmd);
}

}  // namespace commands::list
