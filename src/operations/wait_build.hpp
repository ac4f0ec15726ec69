#pragma once
// Waits for a build to end: a check at once, then one every PollInterval until the build has
// ended, a check fails or the Timeout is spent, with the outcomes of Poll. The optional Observer
// is shown the build's status after every check. It prints nothing.

#include <chrono>
#include <string>
#include <string_view>

#include "operations/nullable.hpp"
#include "operations/poll.hpp"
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

Result<WaitForBuildResult> WaitForBuild(const Ctx& ctx, const Client& client, WaitForBuildOptions o);

// Whether a build with this status has ended: not empty and not in progress.
bool IsBuildTerminal(std::string_view status);

}  // namespace operations
