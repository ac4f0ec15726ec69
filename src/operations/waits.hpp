#pragma once
// Waits for the platform to finish something: a build to end, a deployed component to reach a
// status, a release to be deployed. Each checks at once, then every PollInterval until it is
// done, a check fails or its Timeout is spent (see Poll for the exact rules), and tells its
// optional Observer what it saw after every check. They print nothing.

#include <chrono>
#include <string>
#include <vector>

#include "operations/components.hpp"
#include "operations/nullable.hpp"
#include "operations/poll.hpp"
#include "operations/releases.hpp"
#include "operations/statuses.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct WaitForBuildOptions {
  std::string Project;
  std::string Build;
  std::chrono::nanoseconds PollInterval{0};  // 10 s when zero or negative
  std::chrono::nanoseconds Timeout{0};       // 600 s when zero or negative
  WaitObserver Observer;                     // optional; shown the build's status
};

// Build: as last read (null when none was). Status: its status, "" without one. Succeeded: it
// ended as "succeeded" in any letter case. TimedOut: the budget was spent or the caller's context
// ended.
#define OPERATIONS_WAIT_FOR_BUILD_RESULT_FIELDS(REQ, OPT) \
  REQ(Build, "build", Nullable<vandrel::Build>)           \
  REQ(Status, "status", std::string)                      \
  REQ(Succeeded, "succeeded", bool)                       \
  REQ(TimedOut, "timed_out", bool)
VANDREL_RECORD(WaitForBuildResult, OPERATIONS_WAIT_FOR_BUILD_RESULT_FIELDS)

struct WaitForComponentOptions {
  std::string Project;
  std::string Stage;
  std::string Component;
  // Trimmed and compared ignoring case; none means "running". A blank entry stands for "no status".
  std::vector<std::string> TargetStatuses;
  std::chrono::nanoseconds PollInterval{0};  // 10 s when zero or negative
  std::chrono::nanoseconds Timeout{0};       // 300 s when zero or negative
  WaitObserver Observer;                     // optional; shown the component's status
};

#define OPERATIONS_WAIT_FOR_COMPONENT_RESULT_FIELDS(REQ, OPT) \
  REQ(Status, "status", Nullable<vandrel::DeployedComponentStatus>) \
  REQ(Succeeded, "succeeded", bool)                           \
  REQ(Failed, "failed", bool)                                 \
  REQ(TimedOut, "timed_out", bool)
VANDREL_RECORD(WaitForComponentResult, OPERATIONS_WAIT_FOR_COMPONENT_RESULT_FIELDS)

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

// A failed check gives no result and the read's error. A spent budget gives the result of the last
// check after the first, TimedOut set, and no error; an ended caller context gives the same with
// the context's error. A cancellation during a check's request fails that check, with an error
// that still tests as the cancellation.
Result<WaitForBuildResult> WaitForBuild(const Ctx& ctx, const Client& client, WaitForBuildOptions o);
Result<WaitForComponentResult> WaitForComponent(const Ctx& ctx, const Client& client, WaitForComponentOptions o);
// "release is required" without a Release, before any request.
Result<WaitForReleaseResult> WaitForRelease(const Ctx& ctx, const Client& client, WaitForReleaseOptions o);

// Whether a build with this status has ended: not empty and not in progress.
bool IsBuildTerminal(std::string_view status);

struct ComponentVerdict {
  bool succeeded = false;
  bool failed = false;
};

// The component's own status decides first (a target, then a failed status); else its instances:
// one failed instance that is not a target fails it, and it succeeds when it has instances and
// all are at a target status. Without a status it succeeds only when "" is a target.
ComponentVerdict classifyComponentStatus(const std::optional<vandrel::DeployedComponentStatus>& status,
                                         const StatusSet& targets);

}  // namespace operations
