/*
 * Lists the auto-release rules of a stage, sorted by branch, and marks those whose config no
 * longer exists. After the target check, runListAutoRelease fetches the rules and RenderList turns
 * them into rows through a callback. That callback calls configCell, which makes a further request
 * for a rule that names a config, so a rule's row can fail by itself.
 */
#include "commands/list/auto_release.hpp"

#include <algorithm>

#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "utils/response.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

AutoReleaseOptions autoReleaseOptions;

cli::Command autoReleaseCmd{{
    .use = "auto-release",
    .short_help = "List auto-releases",
    .long_help = "Lists all available auto-releases.",
    .example = "  vandrel list auto-release -p my-project -s my-stage",
    .aliases = {"auto-releases"},
    .annotations = {{"subcommand", "auto-release"}},
    .pre_run = middleware::Chain,
    .run = Handle(autoReleaseOptions, runListAutoRelease),
}};

// The config cell of a rule: gray when the rule takes the stage's current config, light red when
// the named config is gone. The stage's configs are read anew for every rule that names one.
vandrel::Error configCell(Env& env, const AutoReleaseOptions& options,
                          const vandrel::ContinuousDeliveryConfiguration& rule, message::Cell& cell) {
  // A rule without a config needs no lookup. With three rules of which two name a config, the
  // listing costs one request for the rules and two for configs.
  if (!rule.HasConfig()) {
    cell = Gray("<use current one>");
    return {};
  }
  auto [configs, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsGet(env.ctx, options.project, options.stage)
        .Execute();
  });
  // On failure the cell is left untouched and the caller must not use it.
  if (vandrel::Error failed = utils::PrintResponse(response, err, "Failed to get configs")) return failed;
  const std::string& name = rule.GetConfig();
  // An answer without a list counts as an empty one, so the named config shows as missing. The
  // reference keeps the temporary from value_or alive until the function ends.
  const auto& known = configs.value_or(vandrel::List<vandrel::StageConfiguration>{});
  bool exists = std::any_of(known.begin(), known.end(),
                            [&](const vandrel::StageConfiguration& c) { return c.GetName() == name; });
  // With the configs "blue" and "main", a rule naming "main" shows "main", and one naming "green"
  // shows "green (missing)" in light red.
  cell = exists ? name : LightRed(name + " (missing)");
  return {};
}

}  // namespace

vandrel::Error runListAutoRelease(Env& env, const AutoReleaseOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}})) return err;
  using Rule = vandrel::ContinuousDeliveryConfiguration;
  // The columns carry titles only, because a column function returns just a cell and can't report
  // a failed request; the rows callback can. The return type of sortKey is spelled out so that it
  // yields a reference and not a copy of the branch.
  ListView<Rule> view{
      .columns = {{"branch", {}}, {"config", {}}, {"enabled", {}}},
      .sortKey = [](const Rule& rule) -> const std::string& { return rule.GetBranch(); },
      .emptyWarning = "No auto-releases found for stage '" + options.stage + "' of project '" + options.project + "'",
      .failure = "Failed to get auto-releases",
      .rows =
          [&](const Rule& rule, std::vector<Row>& rows) {
            message::Cell config;
            // Returning before the push means that no row is added for a rule whose configs
            // couldn't be read.
            if (vandrel::Error err = configCell(env, options, rule, config)) return err;
            // The cells must stand in the order of the column titles: branch, config, enabled.
            rows.push_back({rule.GetBranch(), config, YesNo(rule.GetActive())});
            return vandrel::Error();
          },
      .rowSeparator = true,
      .notFoundIsEmpty = true,
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageContinuousDeliveryGet(env.ctx, options.project, options.stage)
        .Execute();
  }));
}

void AddAutoRelease(cli::Command& group) {
  AddProjectFlag(autoReleaseCmd, autoReleaseOptions.project, "name of the project", ProjectRule::NeverRequired);
  AddStageFlag(autoReleaseCmd, autoReleaseOptions.stage, autoReleaseOptions.project);
  group.AddCommand(autoReleaseCmd);
}

}  // namespace commands::list
