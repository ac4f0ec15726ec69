/*
 * Restarts one component on a stage with a single POST. The options filled by the parser go to
 * RunProjectChange together with the names to check, the messages and the request itself. No state
 * is read beforehand, so there is no edit step as in the remove commands.
 */
#include "commands/restart/component.hpp"

#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::restart {

namespace {

ComponentOptions componentOptions;

cli::Command componentCmd{{
    .use = "component <component>",
    .short_help = "Restart a component",
    .long_help = "Restarts the provided component.",
    .example = "  vandrel restart component my-component -p my-project -s my-stage",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(componentOptions, runRestartComponent, &ComponentOptions::component),
}};

}  // namespace

vandrel::Error runRestartComponent(Env& env, const ComponentOptions& options) {
  return RunProjectChange(
      env, options.project, {{"--stage", options.stage}, {"<component>", options.component}},
      {{"Failed to restart component", "the component may have been restarted"},
       "Component '" + options.component + "' restarted successfully"},
      [&](vandrel::APIClient& client) {
        // The POST can take effect even if its answer is lost, hence the "may have been restarted"
        // text above.
        return client.PipelineAPI
            .PipelineProjectsProjectStagesStageComponentsComponentRestartPost(env.ctx, options.project,
                                                                              options.stage, options.component)
            .Execute();
      });
}

void AddComponent(cli::Command& group) {
  AddProjectFlag(componentCmd, componentOptions.project);
  AddStageFlag(componentCmd, componentOptions.stage, componentOptions.project);
  // Completion is attached here, next to the flags whose strings it refers to; it reads project
  // and stage when the shell asks.
  componentCmd.valid_args_function = StageComponents(componentOptions.project, componentOptions.stage);
  group.AddCommand(componentCmd);
}

}  // namespace commands::restart
