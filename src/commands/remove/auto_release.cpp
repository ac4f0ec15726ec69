/*
 * Removes the auto-release rules of one branch, and optionally one config, from a stage. The rules
 * are read as a list, filtered in memory by dropRules and written back as a list, with
 * ReadModifyWrite driving the three steps. Nothing is written when the filter removes no rule.
 */
#include "commands/auto_release.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/remove/auto_release.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "operations/automation.hpp"

namespace commands::remove {

namespace {

using Rules = vandrel::List<vandrel::ContinuousDeliveryConfiguration>;

AutoReleaseOptions autoReleaseOptions;

cli::Command autoReleaseCmd{{
    .use = "auto-release",
    .short_help = "Remove auto-releases",
    .long_help = "Remove auto-release from stage for a specific branch.",
    .example = "  vandrel remove auto-release -p my-project -s my-stage --branch main -c default",
    .aliases = {"auto-releases"},
    .pre_run = middleware::Chain,
    .run = Handle(autoReleaseOptions, runRemoveAutoRelease),
}};

// The quote closes before the project and stage here, unlike the line of "add auto-release".
std::string removalMessage(const AutoReleaseOptions& o) {
  // For branch 'main' and config 'default' the full line reads "Auto-Release for branch 'main'
  // with config 'default' (my-project/my-stage) has been removed".
  std::string where = " (" + o.project + "/" + o.stage + ") has been removed";
  if (o.config.empty()) return "Auto-Release for branch '" + o.branch + "'" + where;
  return "Auto-Release for branch '" + o.branch + "' with config '" + o.config + "'" + where;
}

Change dropRules(Rules& rules, const AutoReleaseOptions& o) {
  Rules kept = operations::KeptAutoReleases(rules, o.branch, o.config);
  // Equal sizes mean that no rule matched. With three rules of which one matches, two are kept and
  // the write goes ahead; an empty list also ends here, as 0 equals 0.
  if (kept.size() == rules.size()) {
    if (o.config.empty()) {
      message::Info("No auto-release found for branch '" + o.branch + "'");
    } else {
      message::Info("No auto-release found for branch '" + o.branch + "' with config '" + o.config + "'");
    }
    return Change::Nothing();
  }
  // ReadModifyWrite passes this same list on to the write step, so the filtered rules have to
  // replace the ones that were read.
  rules = std::move(kept);
  return Change::Write({{"Failed to update auto-releases", operations::kAutoReleasesUnsettled}, removalMessage(o)});
}

}  // namespace

vandrel::Error runRemoveAutoRelease(Env& env, const AutoReleaseOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}})) return err;
  return ReadModifyWrite(
      env, {.what = "auto-releases"},
      [&] { return ReadAutoReleases(env, options.project, options.stage); },
      [&](Rules& rules) { return dropRules(rules, options); },
      [&](Rules&& rules) { return WriteAutoReleases(env, options.project, options.stage, std::move(rules)); });
}

void AddAutoRelease(cli::Command& group) {
  AddProjectFlag(autoReleaseCmd, autoReleaseOptions.project);
  // The fields are all plain strings, so swapping two of these arguments would still compile and
  // bind a flag to the wrong field.
  AddAutoReleaseFlags(autoReleaseCmd, autoReleaseOptions.stage, autoReleaseOptions.branch, autoReleaseOptions.config,
                      autoReleaseOptions.project);
  group.AddCommand(autoReleaseCmd);
}

}  // namespace commands::remove
