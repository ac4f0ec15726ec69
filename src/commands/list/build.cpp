#include "commands/list/build.hpp"

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/list/cells.hpp"
#include "commands/list_view.hpp"
#include "commands/target_check.hpp"
#include "middleware/chain.hpp"
#include "utils/text.hpp"
#include "utils/formats/time.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

BuildOptions buildOptions;
CommitsOptions commitsOptions;

cli::Command buildCmd{{
    .use = "build",
    .short_help = "List builds",
    .long_help = "Lists all available builds.",
    .example = "  vandrel list build -p my-project",
    .aliases = {"builds"},
    .pre_run = middleware::Chain,
    .run = Handle(buildOptions, runListBuild),
}};

cli::Command commitsCmd{{
    .use = "commits",
    .short_help = "List commits",
    .long_help = "Lists code changes (commits) since last build.",
    .example = "  vandrel list commits <build> -p my-project",
    .aliases = {"code-changes"},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(commitsOptions, runListCommits, BindArg<CommitsOptions, &CommitsOptions::build>),
    .valid_args_function = ProjectBuilds(commitsOptions.project),
}};

// The platform sends the commit time as text in any of the layouts the parser reads.
vandrel::Timestamp commitTime(const vandrel::GitCommitLog& commit) {
  return utils::ParseRFC3339Time(commit.GetTimestamp());
}

}  // namespace

vandrel::Error runListBuild(Env& env, const BuildOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  ListView<vandrel::Build> view{
      .columns = {{"build", [](const vandrel::Build& b) { return b.GetName(); }},
                  {"commit", [](const vandrel::Build& b) { return ShortCommit(b.GetCommit()); }},
                  {"built at",
                   [clock = env.clock](const vandrel::Build& b) { return utils::FormatTimeStamp(b.GetBuildTs(), clock->Now()); }},
                  {"status", [](const vandrel::Build& b) { return BuildStatus(b.GetStatus()); }}},
      .emptyWarning = "No builds found for project '" + options.project + "'",
      .failure = "Failed to get builds",
      .timeKey = [](const vandrel::Build& b) { return b.GetBuildTs(); },
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectBuildsGet(vandrel::Context(), options.project).Execute();
  }));
}

vandrel::Error runListCommits(Env& env, const CommitsOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"<build>", options.build}})) return err;
  using Commit = vandrel::GitCommitLog;
  ListView<Commit> view{
      .columns = {{"message", [](const Commit& c) { return utils::WrapString(c.GetMessage(), 150); }},
                  {"author", [](const Commit& c) { return c.GetAuthor(); }},
                  {"commit", [](const Commit& c) { return ShortCommit(c.GetCommit()); }},
                  {"timestamp",
                   [clock = env.clock](const Commit& c) { return utils::FormatTimeStamp(commitTime(c), clock->Now()); }}},
      .emptyWarning = "No commits found for build '" + options.build + "'",
      .failure = "Failed to get commits",
      .timeKey = commitTime,
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectBuildsBuildCommitsGet(vandrel::Context(), options.project, options.build)
        .Execute();
  }));
}

void AddBuild(cli::Command& group) {
  AddProjectFlag(buildCmd, buildOptions.project);
  group.AddCommand(buildCmd);
}

void AddCommits(cli::Command& group) {
  AddProjectFlag(commitsCmd, commitsOptions.project);
  group.AddCommand(commitsCmd);
}

}  // namespace commands::list
