#pragma once
// Waits for a deployed component to reach a status: a check at once, then one every PollInterval
// until the component is at a target or has failed, a check fails or the Timeout is spent, with
// the outcomes of Poll. The optional Observer is shown the component's status after every check.
// It prints nothing.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "operations/nullable.hpp"
#include "operations/poll.hpp"
#include "operations/statuses.hpp"
#include "vandrel/records.hpp"

namespace operations {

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

Result<WaitForComponentResult> WaitForComponent(const Ctx& ctx, const Client& client, WaitForComponentOptions o);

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
