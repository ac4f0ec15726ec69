/*
 * Brings an archived stage back with two requests: a GET lists the project's archived stages, and
 * a PUT to the stage's own path writes the match back as suspended. The body is built from the
 * archived record, so the GET has to succeed and yield the named stage first. The flag, the
 * argument, its completion and the handler share stageOptions, which AddStage ties to the command,
 * so it has to run before the command line is parsed.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/restore/archived_match.hpp"
#include "commands/restore/stage.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/response.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::restore {

namespace {

StageOptions stageOptions;

cli::Command stageCmd{{
    .use = "stage <stage>",
    .short_help = "Restore a stage",
    .long_help = "Restores an archived stage.",
    .example = "  vandrel restore stage my-stage -p my-project",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(stageOptions, runRestoreStage, &StageOptions::stage),
}};

}  // namespace

vandrel::Error runRestoreStage(Env& env, const StageOptions& options) {
  // Both names go into request paths, so a bad target ends the command before the first request.
  if (vandrel::Error err = CheckTarget(env, options.project, {{"<stage>", options.stage}})) return err;
  auto [archived, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesGet(env.ctx, options.project)
        .Archived(true)
        .Execute();
  });
  if (vandrel::Error failed = utils::PrintResponse(response, err, "Failed to get archived stage")) return failed;
  std::optional<vandrel::Stage> found = ArchivedNamed(archived, options.stage);
  if (!found) {
    message::Error("Stage '" + options.stage + "' is not archived or does not exist");
    return {};
  }
  // A restored stage comes back suspended, from where "resume stage" starts it.
  vandrel::StageNew body;
  // The outpost and the display name are optional and copied only when the record has them, while
  // the type is copied unconditionally.
  if (auto uri = found->GetOutpostUriOk()) body.SetOutpostUri(*uri);
  body.SetType(found->GetType());
  if (auto name = found->GetDisplayNameOk()) body.SetDisplayName(*name);
  body.SetStatus("suspended");
  return ReportChange(env,
                      {{"Failed to restore stage", "the stage may have been restored"},
                       "Stage '" + options.stage + "' in project '" + options.project + "' has been restored"},
                      env.session.WithClient([&](vandrel::APIClient& client) {
                        return client.PipelineAPI
                            .PipelineProjectsProjectStagesStagePut(env.ctx, options.project, options.stage)
                            .StageNew(body)
                            .Execute();
                      }));
}

void AddStage(cli::Command& group) {
  AddProjectFlag(stageCmd, stageOptions.project);
  // The completion gets the same project field that the flag fills, since stages are listed within
  // one project.
  stageCmd.valid_args_function = StageArg(stageOptions.project, true);
  group.AddCommand(stageCmd);
}

}  // namespace commands::restore
