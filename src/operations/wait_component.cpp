/*
 * Waits for a component by reading its status at each check and having classifyComponentStatus
 * judge it against the wanted statuses. Either verdict, success or failure, ends the wait; neither
 * means another check.
 */
#include "operations/wait_component.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "operations/components.hpp"
#include "operations/statuses.hpp"

namespace operations {

namespace {

// {" Running "} becomes "running". {" "} becomes an entry for "", so the set is not empty and the
// "running" default does not apply.
StatusSet TargetSet(const std::vector<std::string>& statuses) {
  std::vector<std::string> trimmed;
  for (const std::string& status : statuses) trimmed.push_back(vandrel::TrimSpace(status));
  StatusSet targets(trimmed);
  return targets.Empty() ? StatusSet{"running"} : targets;
}

}  // namespace

ComponentVerdict classifyComponentStatus(const std::optional<vandrel::DeployedComponentStatus>& status,
                                         const StatusSet& targets) {
  if (!status) return {targets.Contains(""), false};
  // Targets are tested before failures, so a caller can wait for "failed" and have it count as
  // success.
  if (targets.Contains(status->GetStatus())) return {true, false};
  if (failedComponentStatuses().Contains(status->GetStatus())) return {false, true};
  const auto& instances = status->GetInstances();
  bool allAtTarget = true;
  for (const vandrel::DeployedInstance& instance : instances) {
    bool atTarget = targets.Contains(instance.GetStatus());
    // With target "running", instances "running" and "crashloop" give a failure, while "running"
    // and "starting" give no verdict yet.
    if (!atTarget && failedComponentStatuses().Contains(instance.GetStatus())) return {false, true};
    allAtTarget = allAtTarget && atTarget;
  }
  // Without the emptiness test, a component with no instances would succeed at once, as
  // allAtTarget starts true.
  return {!instances.empty() && allAtTarget, false};
}

Result<WaitForComponentResult> WaitForComponent(const Ctx& ctx, const Client& client, WaitForComponentOptions o) {
  using namespace std::chrono_literals;
  PollTiming timing{PositiveOr(o.PollInterval, 10s), PositiveOr(o.Timeout, 300s)};
  const StatusSet targets = TargetSet(o.TargetStatuses);
  return Poll<WaitForComponentResult>(ctx, timing, o.Observer, [&] {
    Step<WaitForComponentResult> step;
    auto [status, err] = GetComponentStatus(ctx, client, {o.Project, o.Stage, o.Component});
    if ((step.err = err)) return step;
    ComponentVerdict verdict = classifyComponentStatus(status, targets);
    step.done = verdict.succeeded || verdict.failed;
    step.status = status ? status->GetStatus() : "";
    // Moved only after the verdict and step.status have been taken from it.
    step.result.SetStatus(std::move(status));
    step.result.SetSucceeded(verdict.succeeded);
    step.result.SetFailed(verdict.failed);
    return step;
  });
}

}  // namespace operations
