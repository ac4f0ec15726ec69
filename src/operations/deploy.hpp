#pragma once
// Starting work on the platform: a build push with the discovery of what it started, a release
// push, and the lifecycle of components and stages (components.hpp).

#include <chrono>
#include <string>

#include "operations/components.hpp"
#include "operations/releases.hpp"
#include "operations/result.hpp"
#include "vandrel/record.hpp"

namespace operations {

struct PushBuildOptions {
  std::string Project;
  std::string Branch;  // at most one of Branch and Commit
  std::string Commit;  // 7 to 40 lower-case hexadecimal digits
  bool Force = false;  // build even when nothing changed
  std::chrono::nanoseconds DiscoverTimeout{0};   // the discovery window; 30 s when zero or negative
  std::chrono::nanoseconds DiscoverInterval{0};  // between discovery passes; 3 s when zero or negative
};

#define OPERATIONS_BUILD_NOTIFICATION_FIELDS(REQ, OPT) \
  OPT(Code, "code", std::string)                       \
  OPT(Type, "type", std::string)                       \
  REQ(Message, "message", std::string)
VANDREL_RECORD(BuildNotification, OPERATIONS_BUILD_NOTIFICATION_FIELDS)

// Outcome: "scheduled" (BuildNames holds the builds that appeared), "rejected" (a build
// notification of type error arrived), "skipped_no_changes" (notifications, none an error; or
// nothing within the window for a push of every branch), "pending_unknown" (nothing within the
// window for a branch or commit; Pending set). Message advises an agent when the window ended
// without anything; Notifications are those that decided the outcome.
#define OPERATIONS_PUSH_BUILD_RESULT_FIELDS(REQ, OPT)                  \
  REQ(Accepted, "accepted", bool)                                      \
  REQ(Project, "project", std::string)                                 \
  OPT(Branch, "branch", std::string)                                   \
  OPT(Commit, "commit", std::string)                                   \
  OPT(Force, "force", bool)                                            \
  REQ(Outcome, "outcome", std::string)                                 \
  OPT(BuildNames, "build_names", vandrel::List<std::string>)           \
  OPT(Pending, "pending", bool)                                        \
  OPT(Message, "message", std::string)                                 \
  OPT(Notifications, "notifications", vandrel::List<BuildNotification>)
VANDREL_RECORD(PushBuildResult, OPERATIONS_PUSH_BUILD_RESULT_FIELDS)

// Checks the options before any request; once the platform has accepted the push it never fails:
// reads that fail during the discovery are passed over, and an ended caller context ends the
// discovery as the window's end would.
Result<PushBuildResult> PushBuild(const Ctx& ctx, const Client& client, PushBuildOptions o);

}  // namespace operations
