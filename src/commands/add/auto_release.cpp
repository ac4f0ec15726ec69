/*
 * Adds or changes the rule that releases a branch automatically to a stage. The rules are handled
 * as one list: ReadModifyWrite is given one function to read it, one to edit it and one to write
 * it back, and setRule is the edit. The same command serves for adding a rule and for enabling or
 * disabling one that exists.
 */
#include "commands/add/auto_release.hpp"
#include "commands/auto_release.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "operations/automation.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::add {

namespace {

using Rules = vandrel::List<vandrel::ContinuousDeliveryConfiguration>;

AutoReleaseOptions autoReleaseOptions;

cli::Command autoReleaseCmd{{
    .use = "auto-release",
    .short_help = "Add auto-releases",
    .long_help = "Add auto-release to stage for a specific branch.",
    .example = "  vandrel add auto-release -p my-project -s my-stage --branch main -c default --disabled",
    .aliases = {"auto-releases"},
    .pre_run = middleware::Chain,
    .run = Handle(autoReleaseOptions, runAddAutoRelease),
}};

std::string successMessage(const AutoReleaseOptions& o, bool updated) {
  // A new rule is reported as "added" even with --disabled; "disabled" or "enabled" appears only
  // when an existing rule was updated.
  std::string status = !updated ? "added" : o.disabled ? "disabled" : "enabled";
  return "Auto-Release for branch '" + o.branch + "' with config '" +
         ConfigName(o.config.empty() ? "current" : o.config, o.project, o.stage) + "' has been " + status;
}

// Edits `rules` in place and returns the texts for both outcomes of the write that follows.
Change setRule(Rules& rules, const AutoReleaseOptions& o) {
  // The flag says "disabled" while the rule stores the opposite, hence the negation.
  bool updated = operations::SetAutoReleaseIn(rules, o.branch, o.config, !o.disabled);
  return Change::Write(
      {{"Failed to update auto-release", operations::kAutoReleasesUnsettled}, successMessage(o, updated)});
}

}  // namespace

vandrel::Error runAddAutoRelease(Env& env, const AutoReleaseOptions& options) {
  // Project and stage are checked before the list is read.
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}})) return err;
  // The lambdas capture by reference, which holds because `env` and `options` outlive this call.
  return ReadModifyWrite(
      env, {.what = "auto-releases"},
      [&] { return ReadAutoReleases(env, options.project, options.stage); },
      [&](Rules& rules) { return setRule(rules, options); },
      [&](Rules&& rules) { return WriteAutoReleases(env, options.project, options.stage, std::move(rules)); });
}

void AddAutoRelease(cli::Command& group) {
  AddProjectFlag(autoReleaseCmd, autoReleaseOptions.project);
  AddAutoReleaseFlags(autoReleaseCmd, autoReleaseOptions.stage, autoReleaseOptions.branch, autoReleaseOptions.config,
                      autoReleaseOptions.project);
  autoReleaseCmd.Flags().Bool(&autoReleaseOptions.disabled, "disabled", "", false, "disable the auto-release");
  group.AddCommand(autoReleaseCmd);
}

}  // namespace commands::add
