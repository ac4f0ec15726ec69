#pragma once
// Waits for a release to be deployed on a stage: a check at once, then one every PollInterval
// until the release is current and its components have settled, a check fails or the Timeout is
// spent, with the outcomes of Poll. The optional Observer is shown the current release and the
// components after every check. It prints nothing.

#include <chrono>
#include <string>

#include "operations/nullable.hpp"
#include "operations/poll.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct WaitForReleaseOptions {
  std::string Project;
  std::string Stage;
  std::string Release;                       // required
  std::chrono::nanoseconds PollInterval{0};  // 10 s when zero or negative
  std::chrono::nanoseconds Timeout{0};       // 600 s when zero or negative
  WaitObserver Observer;                     // optional; shown the current release and components
};

#define OPERATIONS_RELEASE_COMPONENT_STATE_FIELDS(REQ, OPT) \
  REQ(Name, "name", std::string)                            \
  REQ(Status, "status", std::string)
VANDREL_RECORD(ReleaseComponentState, OPERATIONS_RELEASE_COMPONENT_STATE_FIELDS)

// Components: the stage's components as listed ([] for none; null only when the wait timed out
// before a second check). Active: the current release is the one asked for (case matters).
// AllReady: nothing is moving and every inspected component has settled. Succeeded: active and
// every component deployed and settled without failure. Suspended: the stage is suspended.
#define OPERATIONS_WAIT_FOR_RELEASE_RESULT_FIELDS(REQ, OPT)          \
  REQ(CurrentRelease, "current_release", Nullable<vandrel::Release>) \
  REQ(Components, "components", vandrel::List<ReleaseComponentState>) \
  REQ(Active, "active", bool)                                        \
  REQ(AllReady, "all_ready", bool)                                   \
  REQ(Succeeded, "succeeded", bool)                                  \
  REQ(TimedOut, "timed_out", bool)                                   \
  REQ(Suspended, "suspended", bool)
VANDREL_RECORD(WaitForReleaseResult, OPERATIONS_WAIT_FOR_RELEASE_RESULT_FIELDS)

// "release is required" without a Release, before any request.
Result<WaitForReleaseResult> WaitForRelease(const Ctx& ctx, const Client& client, WaitForReleaseOptions o);

}  // namespace operations
