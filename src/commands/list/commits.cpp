/*
 * Lists the commits of one build as a table of message, author, short commit and time. The run
 * function checks the target, describes the table in a ListView and passes it to RenderList
 * together with the response. The flag and the positional argument arrive through one options
 * object, which the command, its completion and the handler share.
 */
#include "commands/list/commits.hpp"

#include "cli/args.hpp"
#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"
#include "utils/text.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

CommitsOptions commitsOptions;

cli::Command commitsCmd{{
    .use = "commits",
    .short_help = "List commits",
    .long_help = "Lists code changes (commits) since last build.",
    .example = "  vandrel list commits <build> -p my-project",
    .aliases = {"code-changes"},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(commitsOptions, runListCommits, &CommitsOptions::build),
    .valid_args_function = ProjectBuilds(commitsOptions.project),
}};

// The platform sends the commit time as text in any of the layouts the parser reads.
vandrel::Timestamp commitTime(const vandrel::GitCommitLog& commit) {
  // This one parse serves both as the view's time key and as the source of the timestamp cell, so
  // order and display rest on the same value.
  return utils::ParseRFC3339Time(commit.GetTimestamp());
}

}  // namespace

vandrel::Error runListCommits(Env& env, const CommitsOptions& options) {
  // Must come before the request, which puts both the project and the build into its path.
  if (vandrel::Error err = CheckTarget(env, options.project, {{"<build>", options.build}})) return err;
  using Commit = vandrel::GitCommitLog;
  ListView<Commit> view{
      .columns = {{"message", [](const Commit& c) { return utils::WrapString(c.GetMessage(), 150); }},
                  {"author", [](const Commit& c) { return c.GetAuthor(); }},
                  {"commit", [](const Commit& c) { return ShortCommit(c.GetCommit()); }},
                  {"timestamp",
                   [clock = utils::ClockOf(env.ctx)](const Commit& c) {
                     // The present comes from the clock in the context, not from a direct system
                     // call, so the cell follows whatever clock the caller has put there.
                     return utils::FormatTimeStamp(commitTime(c), clock->Now());
                   }}},
      .emptyWarning = "No commits found for build '" + options.build + "'",
      .failure = "Failed to get commits",
      .timeKey = commitTime,
  };
  // The lambda captures by reference, which holds because `options` and `env` outlive this call.
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectBuildsBuildCommitsGet(env.ctx, options.project, options.build)
        .Execute();
  }));
}

void AddCommits(cli::Command& group) {
  AddProjectFlag(commitsCmd, commitsOptions.project);
  group.AddCommand(commitsCmd);
}

}  // namespace commands::list
