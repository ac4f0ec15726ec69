/*
 * Starts one component with a single POST. AddComponent binds the flags to componentOptions and
 * puts the command into its group; when the command runs, the handler built by Handle passes the
 * same object, with the argument in its component field, to runStartComponent. The completions
 * read that object too, so parsing, completion and the request share one set of values.
 */
#include "commands/start/component.hpp"

#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::start {

namespace {

// It has static storage because the completions registered in AddComponent keep the addresses of
// project and stage and read them long after that call has returned.
ComponentOptions componentOptions;

cli::Command componentCmd{{
    .use = "component <component>",
    .short_help = "Start a component",
    .long_help = "Starts a component that is currently not running. If a component is scheduled on a regular basis, "
                 "only its scheduling is resumed, unless --now is provided, which also triggers an immediate run.",
    .example = "\n"
               "  # start api-service\n"
               "  vandrel start component api-service -p my-project -s my-stage\n"
               "\n"
               "  # resume scheduling of cron-job, but do not run yet\n"
               "  vandrel start component cron-job -p my-project -s my-stage\n"
               "\n"
               "  # run cron-job now and resume scheduling\n"
               "  vandrel start component cron-job -p my-project -s my-stage --now",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(componentOptions, runStartComponent, &ComponentOptions::component),
}};

}  // namespace

// Each name is paired with the form the user typed, so that a refusal can point at --stage or
// <component>. For api-service the success line reads "Component 'api-service' has been started".
vandrel::Error runStartComponent(Env& env, const ComponentOptions& options) {
  // The switch is always sent, false too: the platform's default is not ours to rely on.
  return RunProjectChange(env, options.project, {{"--stage", options.stage}, {"<component>", options.component}},
                          {{"Failed to start component", "the component may have been started"},
                           "Component '" + options.component + "' has been started"},
                          [&](vandrel::APIClient& client) {
                            return client.PipelineAPI
                                .PipelineProjectsProjectStagesStageComponentsComponentStartPost(
                                    env.ctx, options.project, options.stage, options.component)
                                .Now(options.now)
                                .Execute();
                          });
}

void AddComponent(cli::Command& group) {
  AddProjectFlag(componentCmd, componentOptions.project);
  // The project goes in as well because the candidates for -s depend on the -p already typed.
  AddStageFlag(componentCmd, componentOptions.stage, componentOptions.project);
  componentCmd.Flags().Bool(&componentOptions.now, "now", "", false,
                            "runs a scheduled job now; has no effect if component is not scheduled");
  componentCmd.valid_args_function = StageComponents(componentOptions.project, componentOptions.stage);
  group.AddCommand(componentCmd);
}

}  // namespace commands::start
