// Why a push release wait did not end deployed: the parts and their order.

#include <gtest/gtest.h>

#include "commands/push/release_wait.hpp"

namespace {

using operations::ReleaseComponentState;
using operations::WaitForReleaseResult;

// Components are pairs of name and status and keep their order, which matters because the problem
// text lists them in that order.
WaitForReleaseResult Result(bool active, bool timedOut, bool succeeded,
                            std::vector<std::pair<std::string, std::string>> components) {
  WaitForReleaseResult result;
  result.SetActive(active);
  result.SetTimedOut(timedOut);
  result.SetSucceeded(succeeded);
  vandrel::List<ReleaseComponentState> states;
  for (const auto& [name, status] : components) {
    ReleaseComponentState& state = states.emplace_back();
    state.SetName(name);
    state.SetStatus(status);
  }
  result.SetComponents(std::move(states));
  return result;
}

// Parts are joined by "; ", starting with the timeout. An inactive release hides its component
// details, as the failed "api" there shows. Statuses are compared without regard to case: "FAILED"
// is listed as failed and "Deployed" is left out. The log hint names the first failed component
// alone. "not every component reports deployed" appears when no other part applies.
TEST(ReleaseWaitProblem, NamesWhatHeldTheReleaseBack) {
  struct Case {
    std::optional<WaitForReleaseResult> result;
    std::string problem;
  } cases[] = {
      {std::nullopt, "no release state was returned"},
      {Result(true, false, true, {{"api", "deployed"}}), ""},
      {Result(true, true, false, {{"api", "failed"}, {"web", "starting"}, {"db", "Deployed"}, {"job", "FAILED"}}),
       "it did not finish within 30m; failed components: api, job, see `vandrel logs component api -p p1 -s dev`; "
       "still rolling out: web (starting)"},
      {Result(false, false, false, {{"api", "failed"}}), "it is not the active release on stage 'dev'"},
      {Result(false, true, false, {}), "it did not finish within 30m; it is not the active release on stage 'dev'"},
      {Result(true, false, false, {{"api", "deployed"}}), "not every component reports deployed"},
      {Result(true, true, false, {{"api", "deployed"}}), "it did not finish within 30m"},
  };
  // The problem text also labels the failure, so a mismatch shows which case it was. For the
  // succeeded case that text is empty.
  for (const Case& c : cases) {
    EXPECT_EQ(commands::push::releaseWaitProblem(c.result, "p1", "dev"), c.problem) << c.problem;
  }
}

}  // namespace
