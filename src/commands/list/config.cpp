/*
 * Lists the configurations of one stage in a single column, sorted by name. After the target
 * check, the view and the response go to RenderList, whose result is the command's result.
 */
#include "commands/list/config.hpp"

#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

// Lives as long as the process, since the flags registered in AddConfig write here and the handler
// reads it later, when the command runs.
ConfigOptions configOptions;

cli::Command configCmd{{
    .use = "config",
    .short_help = "List configs on stage",
    .long_help = "Lists all available configurations on stage.",
    .example = "  vandrel list config -p my-project -s my-stage",
    .aliases = {"configs"},
    .pre_run = middleware::Chain,
    .run = Handle(configOptions, runListConfig),
}};

}  // namespace

vandrel::Error runListConfig(Env& env, const ConfigOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}})) return err;
  // Name serves as both the cell and the sort key. The empty warning names stage and project, so a
  // mistyped target can be told from a stage without configurations.
  ListView<vandrel::StageConfiguration> view{
      .columns = {{"config", [](const vandrel::StageConfiguration& c) { return c.GetName(); }}},
      .sortKey = [](const vandrel::StageConfiguration& c) -> const std::string& { return c.GetName(); },
      .emptyWarning = "No configs found for stage '" + options.stage + "' of project '" + options.project + "'",
      .failure = "Failed to get configs",
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsGet(env.ctx, options.project, options.stage)
        .Execute();
  }));
}

void AddConfig(cli::Command& group) {
  AddProjectFlag(configCmd, configOptions.project, "name of project");
  AddStageFlag(configCmd, configOptions.stage, configOptions.project);
  group.AddCommand(configCmd);
}

}  // namespace commands::list
