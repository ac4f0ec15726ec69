/*
 * Defines the component logs command, which needs a project and a stage to find its component. The
 * request is passed to `RunLogs` as a function, and the flags and the handler share the record
 * from `Options()`.
 */
#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/logs/component.hpp"
#include "commands/logs/feed.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::logs {

namespace {

cli::Command componentCmd{{
    .use = "component <component>",
    .short_help = "Retrieve logs for a component",
    .long_help = "Retrieves logs for a specific component.",
    .example = "  vandrel logs component my-component -p my-project -s my-stage --query my-keyword --since 5m",
    .args = cli::MinimumNArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(Options(), runLogsComponent, &LogsOptions::component),
}};

}  // namespace

vandrel::Error runLogsComponent(Env& env, const LogsOptions& options) {
  return RunLogs(env, options, {{"--stage", options.stage}, {"<component>", options.component}},
                 [&](vandrel::APIClient& client) {
                   // Runs inside `RunLogs` and reads `env` and `options` by reference, so it must
                   // not be kept beyond that call.
                   return client.PipelineAPI.PipelineProjectsProjectStagesStageComponentsComponentLogsGet(
                       env.ctx, options.project, options.stage, options.component);
                 });
}

// Completion is given the project and stage fields the flags write to, so all three must come from
// the same record.
void AddComponent(cli::Command& group) {
  LogsOptions& options = Options();
  AddProjectFlag(componentCmd, options.project);
  AddStageFlag(componentCmd, options.stage, options.project);
  AddLogsFlags(componentCmd, options);
  componentCmd.valid_args_function = StageComponents(options.project, options.stage);
  group.AddCommand(componentCmd);
}

}  // namespace commands::logs
