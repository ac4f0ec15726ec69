/*
 * Polls one build until its status counts as ended: each check reads the build and fills a step
 * for Poll.
 */
#include "operations/wait_build.hpp"

#include "operations/builds.hpp"
#include "operations/statuses.hpp"

namespace operations {

// A status outside the in-progress set ends the wait even if it is unknown here; an empty one
// keeps it going.
bool IsBuildTerminal(std::string_view status) { return !status.empty() && !inProgressBuildStatuses().Contains(status); }

Result<WaitForBuildResult> WaitForBuild(const Ctx& ctx, const Client& client, WaitForBuildOptions o) {
  using namespace std::chrono_literals;
  PollTiming timing{PositiveOr(o.PollInterval, 10s), PositiveOr(o.Timeout, 600s)};
  return Poll<WaitForBuildResult>(ctx, timing, o.Observer, [&] {
    Step<WaitForBuildResult> step;
    auto [build, err] = GetBuild(ctx, client, {o.Project, o.Build, "", ""});
    if ((step.err = err)) return step;
    step.status = build ? build->GetStatus() : "";
    step.done = IsBuildTerminal(step.status);
    // The build is moved away here, so its status must be copied out first.
    step.result.SetBuild(std::move(build));
    step.result.SetStatus(step.status);
    step.result.SetSucceeded(step.done && vandrel::EqualFold(step.status, "succeeded"));
    return step;
  });
}

}  // namespace operations
