/*
 * Deploys a build, a configuration or both to a stage. runPushRelease checks the options, waits
 * for the build if asked, posts the release, waits for its deployment if asked, and only then
 * prints either the raw record or a success text. Each step returns early on failure, so a later
 * step can rely on the earlier ones. AddRelease binds the flags to the file-wide options that the
 * command's handler is given, so it has to run before parsing.
 */
#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/push/release.hpp"
#include "commands/push/release_wait.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"
#include "utils/raw_printer.hpp"
#include "utils/response.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::push {

namespace {

ReleaseOptions releaseOptions;

cli::Command releaseCmd{{
    .use = "release",
    .short_help = "Deploy a release",
    .long_help = "Deploy a build and/or configuration to the specified stage.\n\nIf build is omitted, last deployed "
                 "build will be used (requires an active release on stage). If config is omitted, current active "
                 "config will be used\n(or none, if there is no configuration on stage). At least build or config "
                 "must be provided.",
    .example = "  vandrel push release -p my-project -s my-stage -b master_b123 -c config.yaml",
    .pre_run = middleware::Chain,
    .run = Handle(releaseOptions, runPushRelease),
}};

// With build 'b1' and no config for stage 'dev' of project 'shop' this gives "Deploying with
// build: 'b1' to: shop/dev...".
std::string deployingText(const ReleaseOptions& options) {
  std::string text = "Deploying";
  if (!options.build.empty()) text += " with build: '" + options.build + "'";
  if (!options.config.empty()) text += " with config: '" + options.config + "'";
  return text + " to: " + options.project + "/" + options.stage + "...";
}

// "Release pushed:\n dev <- b1 ( commit: 0123456789a / built: 5 minutes ago )", and without
// --wait a third line on the deployment in the background. An answer without the release names
// the build that was asked for and nothing of what the platform would have said about it.
std::string pushedText(const Env& env, const ReleaseOptions& options, const std::optional<vandrel::Release>& release) {
  std::string text = "Release pushed:\n " + options.stage + " <- ";
  if (release) {
    const vandrel::Build& build = release->GetBuild();
    text += build.GetName() + " ( commit: " + ShortCommit(build.GetCommit()) +
            " / built: " + utils::FormatTimeStamp(build.GetBuildTs(), utils::ClockOf(env.ctx)->Now()) + " )";
  } else {
    text += options.build;
  }
  // With --wait the deployment has already been awaited when this text is built, so the background
  // note would be wrong.
  if (!options.wait) text += "\n Deployment is executed in the background, might take a few minutes.";
  return text;
}

}  // namespace

vandrel::Error runPushRelease(Env& env, const ReleaseOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}})) return err;
  // One of the two is enough: an omitted one is left out of the request body further down.
  if (options.build.empty() && options.config.empty()) {
    message::Error("Please provide either a build or a config (or both)");
    return {};
  }
  // The wait looks a build up by its name, so a release of a configuration alone gives it nothing
  // to wait for.
  if (options.whenReady && options.build.empty()) {
    message::Error("--when-ready requires a build (--build)");
    return {};
  }
  // This wait has to come before the push: a build that fails or times out returns here, and no
  // release has been requested yet.
  if (options.whenReady) {
    if (vandrel::Error err = waitForBuildReady(env, options.project, options.build)) return err;
  }
  message::Info(deployingText(options));
  vandrel::ReleasePush body;
  // Only what was given is set, so the body tells an omitted build or config apart from an empty
  // one.
  if (!options.build.empty()) body.SetBuild(options.build);
  if (!options.config.empty()) body.SetConfig(options.config);
  // The lambda borrows body and options by reference, which holds because the call runs to its
  // result within this statement.
  auto [release, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectStagesStageReleasesPost(env.ctx, options.project,
                                                                              options.stage)
        .ReleasePush(body)
        .Execute();
  });
  // From here on the push counts as accepted. Later errors concern the name or the deployment of a
  // release that was already pushed, and none of them takes it back.
  if (vandrel::Error failed =
          utils::PrintResponse(response, err, {"Failed to push release", "the release may have been created"})) {
    return failed;
  }
  if (options.wait) {
    // Without the release's name there is nothing to wait for, and no deployment to vouch for.
    if (!release || release->GetName().empty()) {
      message::Error("Release was pushed but the platform did not name it, so its deployment cannot be awaited");
      return vandrel::MakeError<utils::Reported>(vandrel::NewError("release pushed without a name"));
    }
    // The wait follows this release by the name in the answer, not by the build or config asked
    // for. If it fails, neither the raw record nor the success text is printed.
    if (vandrel::Error failed = waitForReleaseDeployed(env, options.project, options.stage, *release)) return failed;
  }
  // Without a release the raw output is the platform's answer, not a record it did not send.
  utils::Printable raw = release ? utils::Printable(*release) : utils::Printable(response);
  // Raw output replaces the success text: once something was printed that way, the run ends with
  // the printer's own error, or none. Otherwise control falls through to the readable lines.
  if (utils::RawOutput printed = utils::NewRawPrinter().WithContent(raw).WithType(env.output).Print(); printed.printed) {
    return printed.err;
  }
  message::Success(pushedText(env, options, release));
  return {};
}

void AddRelease(cli::Command& group) {
  AddProjectFlag(releaseCmd, releaseOptions.project);
  // The stage flag is also given the project field, as the completions below are, because stages,
  // builds and configs are looked up within a project.
  AddStageFlag(releaseCmd, releaseOptions.stage, releaseOptions.project);
  cli::FlagSet& flags = releaseCmd.Flags();
  flags.String(&releaseOptions.build, "build", "b", "", "build ID, e.g. 'master_b123'");
  flags.String(&releaseOptions.config, "config", "c", "", "config, e.g. 'config.yaml'");
  flags.Bool(&releaseOptions.whenReady, "when-ready", "", false,
             "wait for the specified build to finish (succeed) before pushing the release; times out after 30m");
  flags.Bool(&releaseOptions.wait, "wait", "", false,
             "after pushing, wait until the release is active and every component is deployed; exits with an error "
             "if a component fails or times out after 30m");
  releaseCmd.RegisterFlagCompletion("build", ProjectBuilds(releaseOptions.project));
  releaseCmd.RegisterFlagCompletion("config", StageConfigs(releaseOptions.project, releaseOptions.stage));
  group.AddCommand(releaseCmd);
}

}  // namespace commands::push
