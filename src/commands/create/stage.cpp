/*
 * Creates a stage in a project, optionally linked to an outpost. runCreateStage works in a fixed
 * order: check the names, read the stage to learn whether it exists, look the outpost up when one
 * is named, and only then send the PUT, so an earlier stop creates nothing. AddStage binds the
 * flags to stageOptions, the static object that Handle passes on to the handler.
 */
#include "base/result.hpp"
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/create/existence.hpp"
#include "commands/create/stage.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "completion/completer.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/response.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::create {

namespace {

StageOptions stageOptions;

cli::Command stageCmd{{
    .use = "stage <stage>",
    .short_help = "Create a stage",
    .long_help = "Creates a new stage.",
    .example = "  vandrel create stage my-stage -p my-project --type dev --display-name \"My Stage\"",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(stageOptions, runCreateStage, &StageOptions::stage),
}};

// The outpost to put the stage on, when it is free: its record. Anything else ends the run.
vandrel::Result<std::optional<vandrel::OutpostResponse>> freeOutpost(Env& env, const std::string& name) {
  auto [outpost, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineOutpostsOutpostGet(env.ctx, name).Execute();
  });
  if (vandrel::Error failed = utils::PrintResponse(response, err, "Failed to get outpost")) return {{}, failed};
  // A record is returned only for the status "available", so the caller can dereference the value
  // whenever err is empty.
  if (outpost && outpost->GetStatus() == "available") return {outpost, {}};
  std::string text = "Outpost is already in use";
  // The holder is named only when both parts are known: stage dev on project shop gives "Outpost
  // is already in use by stage dev on project shop", while a missing part leaves the short
  // sentence.
  if (outpost && !outpost->GetStage().empty() && !outpost->GetProject().empty()) {
    text += " by stage " + outpost->GetStage() + " on project " + outpost->GetProject();
  }
  return {{}, vandrel::MakeError<utils::Err>(text)};
}

}  // namespace

vandrel::Error runCreateStage(Env& env, const StageOptions& options) {
  if (vandrel::Error err =
          CheckTarget(env, options.project, {{"<stage>", options.stage}, {"--outpost-uri", options.outpost}})) {
    return err;
  }
  auto [current, response, readErr] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesStageGet(env.ctx, options.project, options.stage)
        .Execute();
  });
  // Existence is judged from the read's response and error together. Unknown passes the check's
  // error up, and Exists prints a message and returns an empty error, so neither reaches the PUT.
  ExistenceCheck check = CheckExistence(response, readErr, "Failed to create stage");
  if (check.state == Existence::Unknown) return check.err;
  if (check.state == Existence::Exists) {
    message::Error("Stage '" + options.stage + "' already exists or is archived");
    return {};
  }
  vandrel::StageNew body;
  body.SetType(options.type.String());
  body.SetDisplayName(options.displayName);
  vandrel::Result<std::optional<vandrel::OutpostResponse>> linked;
  // Without a named outpost linked stays empty, which further down also leaves out the extra
  // detail line.
  if (!options.outpost.empty()) {
    linked = freeOutpost(env, options.outpost);
    if (linked.err) return linked.err;
    // The address as the platform knows it, not the name given on the command line.
    body.SetOutpostUri(linked.value->GetUri());
  }
  ChangeText text{{"Failed to create stage", "the stage may have been created"},
                  "Stage '" + options.stage + "' has been created"};
  if (linked.value) {
    // The callback holds linked by reference, which works because linked lives in this function
    // until ReportChange has returned.
    text.details = [&linked] { message::Info("Stage is linked to an Outpost:\n" + linked.value->GetDescription()); };
  }
  return ReportChange(env, text, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesStagePut(env.ctx, options.project, options.stage)
        .StageNew(body)
        .Execute();
  }));
}

void AddStage(cli::Command& group) {
  AddProjectFlag(stageCmd, stageOptions.project, "name of the project to create the stage for",
                 ProjectRule::NeverRequired);
  stageCmd.Flags().String(&stageOptions.displayName, "display-name", "", "", "alternative name for the stage");
  stageCmd.Flags().Var(&stageOptions.type, "type", "", "type of the stage to create (dev/qa/prod)");
  stageCmd.Flags().String(&stageOptions.outpost, "outpost-uri", "", "", "outpost uri");
  stageCmd.MarkFlagRequired("type");
  stageCmd.RegisterFlagCompletion("type", completion::CompletionFor(completion::CompletionType::StageType));
  group.AddCommand(stageCmd);
}

}  // namespace commands::create
