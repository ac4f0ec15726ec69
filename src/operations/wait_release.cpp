/*
 * Waits until the wanted release is current on a stage and its components have come to rest. Each
 * check reads the stage, the current release and the component list, and looks into instances only
 * when the release is active and the stage is not suspended. Two flags gather the outcome: one
 * says nothing is still moving, which ends the wait, the other that all went well, which decides
 * success.
 */
#include "operations/wait_release.hpp"

#include "operations/builds.hpp"
#include "operations/components.hpp"
#include "operations/release_settlement.hpp"
#include "operations/releases.hpp"
#include "operations/stages.hpp"

namespace operations {

namespace {

// For the observer: "current release r1 (stage suspended); api deployed, web deploying".
std::string Account(const WaitForReleaseResult& result) {
  const auto& current = result.GetCurrentRelease();
  std::string text = "current release " + (current ? current->GetName() : std::string("none"));
  if (result.GetSuspended()) text += " (stage suspended)";
  // The first component follows "; " and later ones ", "; without components the text ends after
  // the release part.
  const char* separator = "; ";
  for (const ReleaseComponentState& component : result.GetComponents()) {
    text += separator + component.GetName() + " " + component.GetStatus();
    separator = ", ";
  }
  return text;
}

// One check, callable again and again. It holds references only, so the context, client and
// options must outlive it, and it carries the matchers from one check to the next.
class ReleaseCheck {
 public:
  ReleaseCheck(const Ctx& ctx, const Client& client, const WaitForReleaseOptions& o)
      : ctx_(ctx), client_(client), o_(o) {}

  Step<WaitForReleaseResult> operator()() {
    Step<WaitForReleaseResult> step;
    WaitForReleaseResult& result = step.result;
    auto [stage, stageErr] = GetStage(ctx_, client_, {o_.Project, o_.Stage});
    if ((step.err = stageErr)) return step;
    bool suspended = stage && vandrel::EqualFold(stage->GetStatus(), "suspended");
    auto [current, currentErr] = GetCurrentRelease(ctx_, client_, {o_.Project, o_.Stage, ""});
    if ((step.err = currentErr)) return step;
    bool active = current && current->GetName() == o_.Release;
    bool inspect = active && !suspended;
    // The manifest is fetched only while the wanted release is current, so the kept matchers
    // belong to that release's build. A failed fetch leaves matchers_ unset and fails the check.
    if (inspect && !matchers_) {
      const std::string& build = current->GetBuild().GetName();
      auto [manifest, err] = GetBuildManifest(ctx_, client_, {o_.Project, build, "", ""});
      if ((step.err = err)) return step;
      matchers_ = releaseBuildMatchers(manifest, build);
    }
    auto [components, listErr] = ListComponents(ctx_, client_, {o_.Project, o_.Stage});
    if ((step.err = listErr)) return step;

    // Both flags start true and are only ever cleared, so an empty list counts as ready and
    // deployed.
    bool allReady = true, allDeployed = true;
    vandrel::List<ReleaseComponentState> states;
    for (const vandrel::DeployedComponent& component : components.value_or(vandrel::List<vandrel::DeployedComponent>{})) {
      ReleaseComponentState& state = states.emplace_back();
      state.SetName(component.GetName());
      state.SetStatus(component.GetStatus());
      if (!isComponentTerminal(component.GetStatus())) {
        allReady = allDeployed = false;
      } else if (vandrel::EqualFold(component.GetStatus(), "deployed")) {
        // Without inspection, or for a scheduled component, the listed "deployed" is accepted as
        // it stands and no status request is made.
        if (!inspect || isScheduledComponent(component)) continue;
        auto [status, err] = GetComponentStatus(ctx_, client_, {o_.Project, o_.Stage, component.GetName()});
        if ((step.err = err)) return step;
        auto label = matchers_->find(component.GetName());
        // A component with no matcher passes nullopt instead of a label.
        Settlement settlement = instancesSettled(
            status, label == matchers_->end() ? std::nullopt : std::optional<std::string>(label->second));
        // Failed instances are at rest but not deployed: they let the wait end, yet without
        // success. Unsettled ones clear both flags.
        if (!settlement.settled && !settlement.failed) allReady = false;
        if (!settlement.settled) allDeployed = false;
      } else {
        // An ended status other than "deployed" leaves allReady alone, so the wait can finish with
        // Succeeded false.
        allDeployed = false;
      }
    }
    result.SetCurrentRelease(std::move(current));
    result.SetComponents(std::move(states));
    result.SetActive(active);
    result.SetAllReady(allReady);
    result.SetSucceeded(active && allDeployed);
    result.SetSuspended(suspended);
    // Whatever clears allReady also clears allDeployed, so Succeeded is never set on a check that
    // is not done.
    step.done = active && allReady;
    step.status = Account(result);
    return step;
  }

 private:
  const Ctx& ctx_;
  const Client& client_;
  const WaitForReleaseOptions& o_;
  // Made once, at the first check that inspects components; an absent manifest makes it empty.
  std::optional<BuildMatchers> matchers_;
};

}  // namespace

Result<WaitForReleaseResult> WaitForRelease(const Ctx& ctx, const Client& client, WaitForReleaseOptions o) {
  using namespace std::chrono_literals;
  if (o.Release.empty()) return {std::nullopt, vandrel::NewError("release is required")};
  PollTiming timing{PositiveOr(o.PollInterval, 10s), PositiveOr(o.Timeout, 600s)};
  ReleaseCheck check(ctx, client, o);
  // Passed by reference so that every check uses this same object and its kept matchers; a copy
  // would hold its own.
  return Poll<WaitForReleaseResult>(ctx, timing, o.Observer, std::ref(check));
}

}  // namespace operations
