/*
 * Updates a stage in four steps: check the names, confirm the project through the validator, read
 * the stage, then write type and display name back with a PUT. The body carries both fields each
 * time, so whatever the user leaves out is filled from the record just read. Each step returns
 * early on failure, which keeps the PUT from being sent on incomplete data.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "commands/update/stage.hpp"
#include "completion/completer.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/response.hpp"
#include "utils/validation/validator.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::update {

namespace {

StageOptions stageOptions;

cli::Command stageCmd{{
    .use = "stage <stage>",
    .short_help = "Update a stage",
    .long_help = "Updates an existing stage.",
    .example = "  vandrel update stage my-stage -p my-project --type dev --display-name \"My Stage\"",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(stageOptions, runUpdateStage, &StageOptions::stage),
}};

// A current type that the platform no longer offers is not written back.
std::string knownType(const std::string& type) {
  // The match is exact and case-sensitive: "dev" comes back unchanged, while "Dev" or another word
  // becomes the empty string.
  return type == "qa" || type == "dev" || type == "prod" ? type : std::string();
}

}  // namespace

vandrel::Error runUpdateStage(Env& env, const StageOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"<stage>", options.stage}})) return err;
  vandrel::Error invalid = env.session.WithClient(
      [&](vandrel::APIClient& client) { return validation::NewValidator(client).Project(options.project).Validate(); });
  // The validator's error is sorted by type. A Missing one is printed here and the handler returns
  // no error, so the caller sees a finished run; any other error is passed up for the caller to
  // report. In both cases the stage is neither read nor written.
  if (invalid) {
    if (!invalid.As<validation::Missing>()) return invalid;
    message::Error(invalid.Message());
    return {};
  }
  auto [current, readResponse, readErr] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesStageGet(env.ctx, options.project, options.stage)
        .Execute();
  });
  // Without the current record the write would clear what the user did not give.
  if (vandrel::Error err = utils::PrintResponse(readResponse, readErr, "Failed to get stage")) return err;
  vandrel::StageNew body;
  std::string type = options.type.String();
  // A type given with --type wins and does not pass through knownType, which filters only the
  // stored one. With no flag, a stored "qa" is sent as "qa", and a stored type outside the three
  // is sent as "".
  body.SetType(!type.empty() ? type : current ? knownType(current->GetType()) : "");
  // Compared with the marker so that an explicit --display-name "" can clear the name, which a
  // test for emptiness would take as "keep".
  body.SetDisplayName(options.displayName != kKeepDisplayName ? options.displayName
                      : current                               ? current->GetDisplayName()
                                                              : "");
  return ReportChange(env, {{"Failed to update stage", "the stage may have been updated"}, "Stage '" + options.stage + "' has been updated"},
                      env.session.WithClient([&](vandrel::APIClient& client) {
                        return client.PipelineAPI
                            .PipelineProjectsProjectStagesStagePut(env.ctx, options.project, options.stage)
                            .StageNew(body)
                            .Execute();
                      }));
}

void AddStage(cli::Command& group) {
  AddProjectFlag(stageCmd, stageOptions.project);
  stageCmd.Flags().String(&stageOptions.displayName, "display-name", "", kKeepDisplayName,
                          "alternative name for the stage");
  // Var binds a flags::Stage instead of a string, so the type's own parsing handles the value;
  // runUpdateStage reads it back with String().
  stageCmd.Flags().Var(&stageOptions.type, "type", "", "type of the stage to update to (dev/qa/prod)");
  stageCmd.RegisterFlagCompletion("type", completion::CompletionFor(completion::CompletionType::StageType));
  // Completes the argument from the project in stageOptions, the same string that -p fills.
  stageCmd.valid_args_function = StageArg(stageOptions.project);
  group.AddCommand(stageCmd);
}

}  // namespace commands::update
