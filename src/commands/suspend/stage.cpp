#include "commands/suspend/stage.hpp"

#include "cli/args.hpp"
#include "commands/arg_completion.hpp"
#include "commands/first_arg.hpp"
#include "commands/handler.hpp"
#include "commands/project_change.hpp"
#include "commands/resource.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::suspend {

namespace {

StageOptions options;

cli::Command stageCmd{{
    .use = "stage <stage>",
    .short_help = "Suspend a stage",
    .long_help = "Suspends a provided stage. All components\n"
                 "will be stopped, scheduled jobs will be\n"
                 "disabled. Potentially running scheduled\n"
                 "jobs will be allowed to finish.",
    .example = "  vandrel suspend stage my-stage -p my-project",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(options, runSuspendStage, FirstArg<&StageOptions::stage>),
}};

}  // namespace

vandrel::Error runSuspendStage(Env& env, const StageOptions& options) {
  return RunProjectChange(env, options.project, {{"<stage>", options.stage}},
                          {"Failed to suspend stage", "Stage '" + options.stage + "' suspended successfully"},
                          [&](vandrel::APIClient& client) {
                            return client.PipelineAPI
                                .PipelineProjectsProjectStagesStageSuspendPost(vandrel::Context(), options.project,
                                                                               options.stage)
                                .Execute();
                          });
}

void AddStage(cli::Command& group) {
  AddProjectFlag(stageCmd, options.project);
  stageCmd.valid_args_function = StageArg(options.project);
  group.AddCommand(stageCmd);
}

}  // namespace commands::suspend
