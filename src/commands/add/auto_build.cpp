/*
 * Creates a project's auto-build webhook, or renews its secret on request, and prints the endpoint
 * and secret. The handler first reads the present webhook, and the outcome decides whether the
 * creating call may be made at all. AddAutoBuild binds the flags to the file's options object,
 * which the command's handler is built with.
 */
#include "commands/add/auto_build.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "message/table.hpp"
#include "middleware/chain.hpp"
#include "utils/raw_printer.hpp"
#include "utils/settings/config_active.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::add {

namespace {

// Lives at file scope because the flags keep pointers to its fields. It stands before the command
// so that it is initialised first.
AutoBuildOptions autoBuildOptions;

cli::Command autoBuildCmd{{
    .use = "auto-build",
    .short_help = "Add auto-builds",
    .long_help = "Add auto-build for a specific project.",
    .example = "  vandrel add auto-build -p my-project",
    .aliases = {"auto-builds"},
    .pre_run = middleware::Chain,
    .run = Handle(autoBuildOptions, runAddAutoBuild),
}};

}  // namespace

// Three outcomes of the read lead on to the POST or stop it: not found goes ahead, a webhook found
// goes ahead only with --renew-secret, and anything else returns an error.
vandrel::Error runAddAutoBuild(Env& env, const AutoBuildOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  auto existing = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectWebhooksBuildGet(env.ctx, options.project).Execute();
  });
  // Only a project without a webhook gets one unasked: any other failed read keeps the secret.
  if (!AnsweredNotFound(existing.response)) {
    if (vandrel::Error err = utils::PrintResponse(existing.response, existing.err, "Failed to get auto-build")) {
      return err;
    }
    // An answer without the webhook says nothing about it: making one would replace its secret.
    if (!existing.value) return HeldNothing("auto-build");
    // A new secret replaces the one in use, so an existing webhook is left alone unless the flag
    // asks for it.
    if (!options.renewSecret) {
      message::Error("There is already an auto-build configuration for project '" + options.project + "'");
      message::Info("Use the --renew-secret flag to generate a new secret");
      return {};
    }
  } else if (existing.response) {
    // Not found is the expected answer here, so it is shown as debug output and not reported as a
    // failure.
    utils::PrintResponseDebug(*existing.response);
  }
  // The same call serves both cases: it makes a missing webhook and gives an existing one a new
  // secret.
  auto [hook, response, err] = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectWebhooksBuildPost(env.ctx, options.project).Execute();
  });
  // The renewal text needs both the flag and a webhook that was read; --renew-secret on a project
  // without one is still a creation.
  vandrel::FailureText failure{"Failed to create auto-build", options.renewSecret && existing.value
                                                                  ? "the auto-build's secret may have been renewed"
                                                                  : "the auto-build may have been created"};
  if (vandrel::Error failed = utils::PrintResponse(response, err, failure)) return failed;
  // When the raw printer has handled the chosen output format, its result ends the command, so the
  // success line and table do not mix with it.
  if (utils::RawOutput printed = utils::NewRawPrinter().WithContent(hook).WithType(env.output).Print(); printed.printed) {
    return printed.err;
  }
  vandrel::BuildWebHookResponse record = hook.value_or(vandrel::BuildWebHookResponse{});
  message::Success("Auto-Build for project '" + options.project + "' available:");
  message::NewTableBuilder()
      .WithHeader({"endpoint", "secret"})
      .WithContent({{utils::GetActiveEndpoint(env.store) + record.GetEndpoint(), record.GetSecret()}})
      .WithRowSeperator()
      .Print();
  return {};
}

void AddAutoBuild(cli::Command& group) {
  AddProjectFlag(autoBuildCmd, autoBuildOptions.project);
  // Registering the flag also resets renewSecret to false.
  autoBuildCmd.Flags().Bool(&autoBuildOptions.renewSecret, "renew-secret", "", false, "renew the auto-build secret");
  group.AddCommand(autoBuildCmd);
}

}  // namespace commands::add
