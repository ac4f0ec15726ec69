/*
 * Checks the options of a build request, fills a request body from them and posts it through the
 * session's client, leaving the outcome to ReportChange. The command and its options are file-wide
 * objects: AddBuild binds the flags to the option fields, and Handle is given that same object
 * together with runPushBuild. AddBuild therefore has to run before the command line is parsed.
 */
#include <re2/re2.h>

#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/push/build.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::push {

namespace {

// Compiled on the first call and reused afterwards, since a function's static is initialised once.
const RE2& commitSHAInputPattern() {
  static const RE2 pattern("^[0-9a-f]{7,40}$");
  return pattern;
}

BuildOptions buildOptions;

cli::Command buildCmd{{
    .use = "build",
    .short_help = "Trigger a build",
    .long_help =
        "Triggers a new build.\n\nFor each branch a build is scheduled if a) there is a valid project manifest and b) "
        "there are new commits since last build on that branch (except --force was provided).\nOne build per branch "
        "will appear as pending as soon as scheduled.\n\nOne can also limit a build to a specific branch or one "
        "commit. You can only provide --branch or --commit, not both at the same time.",
    .example = "\n  # check all branches and start a build for each, only if there are changes (new commits)\n"
               "  vandrel push build -p my-project\n\n"
               "  # build branch 'my-branch' only, force build even if there are no changes\n"
               "  vandrel push build -p my-project --branch my-branch --force\n\n"
               "  # build commit '9f3a1c2' only, force build even if same commit has been built before\n"
               "  vandrel push build -p my-project --commit 9f3a1c2 --force",
    .pre_run = middleware::Chain,
    .run = Handle(buildOptions, runPushBuild),
}};

}  // namespace

vandrel::Error runPushBuild(Env& env, const BuildOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  // An empty commit skips the check. '9f3a1c2' passes with seven characters, while '9f3a1c' is too
  // short and '9F3A1C2' fails on its capitals; neither of those reaches the request.
  if (!options.commit.empty() && !RE2::FullMatch(options.commit, commitSHAInputPattern())) {
    message::Error("--commit must be 7-40 lowercase hex chars");
    return {};
  }
  vandrel::BuildPush body = vandrel::NewBuildPush();
  body.SetForceBuild(options.force);
  // Options that were not given stay unset in the body instead of going in as empty strings.
  if (!options.branch.empty()) body.SetBranch(options.branch);
  if (!options.commit.empty()) body.SetCommit(options.commit);
  // The request is an argument of this call, so it has finished before ReportChange starts.
  return ReportChange(
      env,
      {{"Failed to push build", "the build may have been created"},
       "Build pushed and will be processed in the background, might take a few minutes!"},
      env.session.WithClient([&](vandrel::APIClient& client) {
        return client.PipelineAPI.PipelineProjectsProjectBuildsPost(env.ctx, options.project)
            .BuildPush(body)
            .Execute();
      }));
}

void AddBuild(cli::Command& group) {
  AddProjectFlag(buildCmd, buildOptions.project);
  cli::FlagSet& flags = buildCmd.Flags();
  flags.String(&buildOptions.branch, "branch", "", "", "build a specific branch");
  flags.String(&buildOptions.commit, "commit", "", "", "build a specific commit (SHA commit-id)");
  flags.Bool(&buildOptions.force, "force", "", false, "force a build even if there are no changes");
  // Branch and commit are kept apart here; runPushBuild does not check for both and would set
  // both.
  buildCmd.MarkFlagsMutuallyExclusive({"branch", "commit"});
  group.AddCommand(buildCmd);
}

}  // namespace commands::push
