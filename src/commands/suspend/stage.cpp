/*
 * Suspends a stage by supplying two things to shared helpers: AddStagePost registers the command
 * on stageOptions, and RunStagePost runs it with the verb forms and the one API call that differ
 * per command.
 */
#include "commands/suspend/stage.hpp"

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "middleware/chain.hpp"

namespace commands::suspend {

namespace {

StageOptions stageOptions;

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
    .run = Handle(stageOptions, runSuspendStage, &StageOptions::stage),
}};

}  // namespace

vandrel::Error runSuspendStage(Env& env, const StageOptions& options) {
  // The lambda returns the request without executing it, since RunStagePost calls Execute on the
  // result. The two words build the texts, such as "Failed to suspend stage" and "Stage 'my-stage'
  // suspended successfully".
  return RunStagePost(env, options, "suspend", "suspended", [](auto& api, auto ctx, auto& project, auto& stage) {
    return api.PipelineProjectsProjectStagesStageSuspendPost(ctx, project, stage);
  });
}

void AddStage(cli::Command& group) { AddStagePost(group, stageCmd, stageOptions); }

}  // namespace commands::suspend
