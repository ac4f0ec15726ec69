/*
 * Resumes a stage with a single POST. The command, its flags and its handler share stageOptions,
 * while the sending is left to RunStagePost, which is handed the words for its messages and the
 * API call to make.
 */
#include "commands/resume/stage.hpp"

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "middleware/chain.hpp"

namespace commands::resume {

namespace {

StageOptions stageOptions;

cli::Command stageCmd{{
    .use = "stage <stage>",
    .short_help = "Resume a stage",
    .long_help = "Resumes the provided stage.\n"
                 "\n"
                 "All components and scheduled jobs will be restored to their previous state as they were before "
                 "suspending the stage.",
    .example = "  vandrel resume stage my-stage -p my-project",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(stageOptions, runResumeStage, &StageOptions::stage),
}};

}  // namespace

vandrel::Error runResumeStage(Env& env, const StageOptions& options) {
  // The lambda only builds the request and does not execute it; its generic parameters take their
  // types from what RunStagePost passes.
  return RunStagePost(env, options, "resume", "resumed", [](auto& api, auto ctx, auto& project, auto& stage) {
    return api.PipelineProjectsProjectStagesStageResumePost(ctx, project, stage);
  });
}

void AddStage(cli::Command& group) { AddStagePost(group, stageCmd, stageOptions); }

}  // namespace commands::resume
