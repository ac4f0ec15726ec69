#include "commands/resume/stage.hpp"

#include "cli/args.hpp"
#include "commands/arg_completion.hpp"
#include "commands/first_arg.hpp"
#include "commands/handler.hpp"
#include "commands/project_change.hpp"
#include "commands/resource.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::resume {

namespace {

StageOptions options;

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
    .run = Handle(options, runResumeStage, FirstArg<&StageOptions::stage>),
}};

}  // namespace

vandrel::Error runResumeStage(Env& env, const StageOptions& options) {
  return RunProjectChange(env, options.project, {{"<stage>", options.stage}},
                          {"Failed to resume stage", "Stage '" + options.stage + "' resumed successfully"},
                          [&](vandrel::APIClient& client) {
                            return client.PipelineAPI
                                .PipelineProjectsProjectStagesStageResumePost(vandrel::Context(), options.project,
                                                                              options.stage)
                                .Execute();
                          });
}

void AddStage(cli::Command& group) {
  AddProjectFlag(stageCmd, options.project);
  stageCmd.valid_args_function = StageArg(options.project);
  group.AddCommand(stageCmd);
}

}  // namespace commands::resume
