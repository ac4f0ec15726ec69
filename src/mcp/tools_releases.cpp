// The release tools: a stage's releases and the wait for one to be deployed.

#include "mcp/operation_tool.hpp"
#include "mcp/tool_outputs.hpp"
#include "mcp/tools.hpp"
#include "operations/releases.hpp"
#include "operations/wait_release.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Registers the tools that list a stage's releases, fetch one of them or the current one, and wait
// for a release to be rolled out. The first three turn the input into ReleaseOptions and hand it
// to one operation, while the wait has options of its own and can block until its timeout. A
// release name returned by a push can be given to the wait, which takes the caller from pushing to
// running.
#define MCP_LIST_RELEASES_OUTPUT_FIELDS(REQ, OPT) REQ(Releases, "releases", vandrel::List<vandrel::Release>)
VANDREL_RECORD(ListReleasesOutput, MCP_LIST_RELEASES_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListReleasesOutput)

namespace {

using enum ToolClass;

#define MCP_LIST_RELEASES_INPUT_FIELDS(REQ, OPT, NUL)         \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage whose releases to list")
// vandrel_get_current_release uses this record too, because project and stage are enough to find
// the current release. A field added for listing, such as a limit, would appear in that tool as
// well.
VANDREL_INPUT_RECORD(ListReleasesInput, MCP_LIST_RELEASES_INPUT_FIELDS)

#define MCP_GET_RELEASE_INPUT_FIELDS(REQ, OPT, NUL)            \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage")       \
  REQ(Release, "release", std::string, "name or id of the release to retrieve")
VANDREL_INPUT_RECORD(GetReleaseInput, MCP_GET_RELEASE_INPUT_FIELDS)

#define MCP_WAIT_FOR_RELEASE_INPUT_FIELDS(REQ, OPT, NUL)                                              \
  REQ(Project, "project", std::string, "name of the project")                                        \
  REQ(Stage, "stage", std::string, "name of the stage")                                              \
  REQ(Release, "release", std::string,                                                               \
      "name of the release to wait for; usually the Name field returned by vandrel_push_release")    \
  OPT(PollIntervalSeconds, "poll_interval_seconds", std::int64_t, kPollIntervalDescription)          \
  OPT(TimeoutSeconds, "timeout_seconds", std::int64_t, kTimeoutDescription)
VANDREL_INPUT_RECORD(WaitForReleaseInput, MCP_WAIT_FOR_RELEASE_INPUT_FIELDS)

operations::ReleaseOptions ReleaseStageOf(const ListReleasesInput& in) { return {in.Project, in.Stage, ""}; }

}  // namespace

void registerReleaseTools(ToolRegistry& tools, const ToolRuntime& rt) {
  AddOperationTool<ListReleasesInput, ListReleasesOutput>(
      tools, rt, {"vandrel_list_releases", "List releases", ReadOnly}, "List release history for a Vandrel stage.",
      operations::ListReleases, ReleaseStageOf, &ListReleasesOutput::Releases_);
  AddOperationTool<GetReleaseInput, ReleaseOutput>(
      tools, rt, {"vandrel_get_release", "Get release", ReadOnly}, "Get a single release on a Vandrel stage.",
      operations::GetRelease,
      [](const GetReleaseInput& in) { return operations::ReleaseOptions{in.Project, in.Stage, in.Release}; },
      &ReleaseOutput::Release_);
  // Input and conversion are those of the list tool, but the answer is the single-release record
  // that vandrel_get_release also returns.
  AddOperationTool<ListReleasesInput, ReleaseOutput>(
      tools, rt, {"vandrel_get_current_release", "Get current release", ReadOnly},
      "Get the current release on a Vandrel stage.", operations::GetCurrentRelease, ReleaseStageOf,
      &ReleaseOutput::Release_);
  // Returning before the timeout is not the same as success. If the release is active and two
  // components are `deployed` while a third is `failed`, the wait ends early and `succeeded` is
  // not true, so callers have to read that field and not just check `timed_out`.
  AddWaitTool<WaitForReleaseInput>(
      tools, rt, {"vandrel_wait_for_release", "Wait for release", ReadOnly},
      "Block until the named release is active on the stage and every component has settled out of transitional "
      "rollout states (`deployed` or `failed`), the timeout elapses (`timed_out: true`), or the context is "
      "cancelled. `succeeded: true` iff the target release is active AND every component reports `deployed`, with "
      "all instances of long-running components running the release's build and their ingresses ready (scheduled "
      "jobs are checked by component status only); `suspended: true` means the stage is suspended: the release is "
      "active but nothing runs until `vandrel_resume_stage`. A `failed` component or instance of the release "
      "returns the wait early but does not satisfy success — read `vandrel_get_component_logs` to diagnose. Use "
      "this after `vandrel_push_release` instead of hand-rolling a poll loop over `vandrel_get_current_release` + "
      "`vandrel_list_components`.",
      operations::WaitForRelease, [](const WaitForReleaseInput& in) {
        // WaitOptionsOf builds the options from the input, and Stage and Release are then set by
        // name. Unlike the conversions that fill options by position, their order does not matter
        // here, but forgetting one would still compile and leave the wait without its target.
        auto o = WaitOptionsOf<operations::WaitForReleaseOptions>(in);
        o.Stage = in.Stage;
        o.Release = in.Release;
        return o;
      });
}

}  // namespace mcp
