/*
 * Archives a stage through the platform's DELETE call and reports up to when it can be restored.
 * runDeleteStage checks both names, keeps the response so that the success line can quote the
 * deadline from it, and leaves the reporting to ReportChange.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/delete/archived.hpp"
#include "commands/delete/stage.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::del {

namespace {

StageOptions stageOptions;

cli::Command stageCmd{{
    .use = "stage <stage>",
    .short_help = "Delete a stage",
    .long_help = "Deletes an existing stage.",
    .example = "  vandrel delete stage my-stage -p my-project",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(stageOptions, runDeleteStage, &StageOptions::stage),
}};

}  // namespace

vandrel::Error runDeleteStage(Env& env, const StageOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"<stage>", options.stage}})) return err;
  auto result = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageDelete(env.ctx, options.project, options.stage)
        .Execute();
  });
  const std::optional<vandrel::Stage>& stage = result.value;
  // The success text is built whether or not the call worked, so a missing record is mapped to
  // nullopt; stage dev in project shop then reads "Stage 'dev' in project 'shop' has been archived
  // and can be restored".
  return ReportChange(env,
                      {{"Failed to delete stage", "the stage may have been deleted"}, "Stage '" + options.stage + "' in project '" + options.project + "' " +
                                                     Archived(env, stage ? stage->GetDeletionDueOk() : std::nullopt)},
                      result);
}

void AddStage(cli::Command& group) {
  AddProjectFlag(stageCmd, stageOptions.project);
  stageCmd.valid_args_function = StageArg(stageOptions.project);
  group.AddCommand(stageCmd);
}

}  // namespace commands::del
