/*
 * Defines the stage logs command and its handler. AddStage binds the flags to the shared options
 * and puts the command in its group; runLogsStage gives RunLogs a way to make the request and
 * leaves checking, paging and following to it.
 */
#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/logs/feed.hpp"
#include "commands/logs/stage.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::logs {

namespace {

cli::Command stageCmd{{
    .use = "stage <stage>",
    .short_help = "Retrieve logs for a stage",
    .long_help = "Retrieves logs for a specific stage.",
    .example = "  vandrel logs stage my-stage -p my-project --query my-keyword --since 5m",
    .args = cli::MinimumNArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(Options(), runLogsStage, &LogsOptions::stage),
}};

}  // namespace

vandrel::Error runLogsStage(Env& env, const LogsOptions& options) {
  // Called again for each page, so it builds a new request every time; RunLogs then adds the
  // query, since time and size.
  return RunLogs(env, options, {{"<stage>", options.stage}}, [&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesStageLogsGet(env.ctx, options.project,
                                                                         options.stage);
  });
}

void AddStage(cli::Command& group) {
  LogsOptions& options = Options();
  AddProjectFlag(stageCmd, options.project);
  AddLogsFlags(stageCmd, options);
  stageCmd.valid_args_function = StageArg(options.project);
  group.AddCommand(stageCmd);
}

}  // namespace commands::logs
