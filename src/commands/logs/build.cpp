/*
 * Defines the build logs command and hands its request to `RunLogs`, which is given the call to
 * make as a function. Flags, argument and handler all work on the one record from `Options()`.
 */
#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/logs/build.hpp"
#include "commands/logs/feed.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::logs {

namespace {

cli::Command buildCmd{{
    .use = "build <build>",
    .short_help = "Retrieve logs for a build",
    .long_help = "Retrieves logs for a specific build.",
    .example = "  vandrel logs build my-build -p my-project --query my-keyword --since 5m",
    .args = cli::MinimumNArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(Options(), runLogsBuild, &LogsOptions::build),
}};

}  // namespace

// The lambda captures `env` and `options` by reference, so it may be used only while this call
// lasts.
vandrel::Error runLogsBuild(Env& env, const LogsOptions& options) {
  return RunLogs(env, options, {{"<build>", options.build}}, [&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectBuildsBuildLogsGet(env.ctx, options.project,
                                                                         options.build);
  });
}

// The flags must be bound to the same record that `buildCmd` was given, or the handler would not
// see their values.
void AddBuild(cli::Command& group) {
  LogsOptions& options = Options();
  AddProjectFlag(buildCmd, options.project);
  AddLogsFlags(buildCmd, options);
  buildCmd.valid_args_function = ProjectBuilds(options.project);
  group.AddCommand(buildCmd);
}

}  // namespace commands::logs
