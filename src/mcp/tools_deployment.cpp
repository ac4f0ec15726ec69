// The deployment tools: a build or a release pushed, and the lifecycle of components and stages.

#include "mcp/operation_tool.hpp"
#include "mcp/tool_outputs.hpp"
#include "mcp/tools.hpp"
#include "operations/deploy.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Registers the tools that push builds and releases and that start, stop, restart, suspend and
// resume what runs on a stage. Each tool pairs an input record with an output record, an
// operation, a conversion from the input to that operation's options, and a pointer to the output
// member that receives the result. A call thus goes from the input through the conversion to the
// operation and back into the output record. The conversions capture nothing, so whatever an
// operation needs from the caller has to be a row of the input record.
#define MCP_PUSH_BUILD_OUTPUT_FIELDS(REQ, OPT) REQ(Result, "result", operations::Nullable<operations::PushBuildResult>)
// The row named Result yields the member Result_, which the push build registration points at, so
// renaming the row means changing that pointer too. The string "result" is the key callers see,
// and the tool's description refers to it by that name.
VANDREL_RECORD(PushBuildOutput, MCP_PUSH_BUILD_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(PushBuildOutput)

namespace {

using enum ToolClass;

#define MCP_PUSH_BUILD_INPUT_FIELDS(REQ, OPT, NUL)                                                               \
  REQ(Project, "project", std::string, "name of the project")                                                   \
  OPT(Branch, "branch", std::string,                                                                            \
      "specific branch to build; omit to include all available or configured branches; mutually exclusive with " \
      "commit")                                                                                                  \
  OPT(Commit, "commit", std::string,                                                                            \
      "specific commit to build, as a 7-40 char lowercase hex SHA; mutually exclusive with branch")              \
  OPT(Force, "force", bool, "force a build even if there are no new commits")                                   \
  OPT(DiscoverTimeoutSeconds, "discover_timeout_seconds", std::int64_t,                                         \
      "how long to wait for the scheduled build to register so its name can be returned, in seconds; clamped "   \
      "to [1, 120], defaults to 30")
// The range and default promised for discover_timeout_seconds are repeated as numbers in the push
// build conversion, and the default once more in the tool's description. A change to one has to be
// made in the others, or callers are told a limit that does not hold.
VANDREL_INPUT_RECORD(PushBuildInput, MCP_PUSH_BUILD_INPUT_FIELDS)

#define MCP_PUSH_RELEASE_INPUT_FIELDS(REQ, OPT, NUL)                                                          \
  REQ(Project, "project", std::string, "name of the project")                                                \
  REQ(Stage, "stage", std::string, "name of the stage to deploy to")                                         \
  OPT(Build, "build", std::string,                                                                           \
      "build ID to deploy, e.g. 'master_b123'. At least build or config must be provided")                   \
  OPT(Config, "config", std::string,                                                                         \
      "name of the stage configuration to deploy, e.g. 'default'. At least build or config must be provided")
VANDREL_INPUT_RECORD(PushReleaseInput, MCP_PUSH_RELEASE_INPUT_FIELDS)

#define MCP_COMPONENT_ACTION_INPUT_FIELDS(REQ, OPT, NUL)      \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage")       \
  REQ(Component, "component", std::string, "name of the component")
VANDREL_INPUT_RECORD(ComponentActionInput, MCP_COMPONENT_ACTION_INPUT_FIELDS)

#define MCP_START_COMPONENT_INPUT_FIELDS(REQ, OPT, NUL)                \
  REQ(Project, "project", std::string, "name of the project")          \
  REQ(Stage, "stage", std::string, "name of the stage")                \
  REQ(Component, "component", std::string, "name of the component")    \
  OPT(Now, "now", bool, "run a scheduled component immediately while resuming scheduling")
VANDREL_INPUT_RECORD(StartComponentInput, MCP_START_COMPONENT_INPUT_FIELDS)

#define MCP_STAGE_ACTION_INPUT_FIELDS(REQ, OPT, NUL)          \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage")
VANDREL_INPUT_RECORD(StageActionInput, MCP_STAGE_ACTION_INPUT_FIELDS)

// Restart and stop never ask for more than the plain action: no immediate start, no forced stop.
operations::ComponentActionOptions ActionOf(const ComponentActionInput& in) {
  // Values are matched by position: project, stage, component, then the flag that the start tool
  // fills from Now. With three strings side by side, a swapped pair would still compile and
  // address the wrong component.
  return {in.Project, in.Stage, in.Component, false};
}
operations::StageActionOptions StageActionOf(const StageActionInput& in) { return {in.Project, in.Stage}; }

// A build or a release pushed.
void AddPushTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // The answer reports how scheduling went, not how the build ended. An omitted timeout becomes 30
  // seconds, 45 stays 45 and 500 is cut to 120. A targeted push that registers nothing in that
  // time answers `pending_unknown`, which is not a failure: the build may still appear, so pushing
  // again at once could schedule the work twice.
  AddOperationTool<PushBuildInput, PushBuildOutput>(
      tools, rt, {"vandrel_push_build", "Push build", Mutating},
      "Schedule one or more builds for a project, optionally limited to one branch or one commit (mutually "
      "exclusive). This changes live infrastructure by starting build work; force may rebuild without new commits. "
      "The backend clones the repository and validates buildability before the build becomes listable (typically "
      "10–30s), so this tool waits up to `discover_timeout_seconds` (default 30) and reports what happened in "
      "`result.outcome` — branch on that: `scheduled` (build names in `result.build_names`; follow up with "
      "`vandrel_wait_for_build`), `rejected` (hard failure, reason in `result.notifications`), `skipped_no_changes` "
      "(nothing new to build; skip notification or untargeted push with no changed branches), `pending_unknown` (a "
      "targeted push registered nothing in the wait window — still scheduling or skipped; poll "
      "`vandrel_list_builds` and `vandrel_get_project_notifications`, see `result.message`). Builds themselves run "
      "asynchronously and typically take 2–5 minutes — follow up with `vandrel_wait_for_build` (preferred) or poll "
      "`vandrel_get_build` until a terminal status.",
      operations::PushBuild,
      [](const PushBuildInput& in) {
        // The discovery interval stays the operation's own.
        return operations::PushBuildOptions{in.Project, in.Branch, in.Commit, in.Force,
                                            defaultedSecondsDuration(in.DiscoverTimeoutSeconds, 30, 1, 120), {}};
      },
      &PushBuildOutput::Result_);
  // ReleaseOutput is also the answer of the tools that read a single release, so callers find the
  // release in the same place after a push as after a read. The release named here is what
  // vandrel_wait_for_release takes to follow the rollout, which goes on after this call returns.
  AddOperationTool<PushReleaseInput, ReleaseOutput>(
      tools, rt, {"vandrel_push_release", "Push release", Destructive},
      "Deploy a build and/or configuration to a stage. This changes live infrastructure by creating a new release "
      "and starting deployment. Preconditions: at least one of `build` or `config` must be provided; if `build` is "
      "set, the build must already be in a `succeeded` state (use `vandrel_wait_for_build` after "
      "`vandrel_push_build`). Deployment runs asynchronously — verify with `vandrel_get_current_release` and "
      "`vandrel_list_components` / `vandrel_get_component_status`.",
      operations::PushRelease,
      [](const PushReleaseInput& in) {
        // Build and Config are handed on as they came, and either may have been left out. With
        // build 'master_b123' and no config, just the build is named. The conversion does not test
        // that one of them is present, so the operation sees exactly what the caller sent.
        return operations::PushReleaseOptions{in.Project, in.Stage, in.Build, in.Config};
      },
      &ReleaseOutput::Release_);
}

// The lifecycle of a deployed component, and of a whole stage.
void AddLifecycleTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // Restart and stop read the same input record and share ActionOf, so the operation passed here
  // is what tells them apart. A setting for just one of them would need its own record and
  // conversion, as start has for `now`.
  AddOperationTool<ComponentActionInput, ApiResponseOutput>(
      tools, rt, {"vandrel_restart_component", "Restart component", Destructive},
      "Restart a deployed component. This changes live infrastructure and may interrupt running requests or jobs. "
      "Preconditions: call `vandrel_get_component_status` first; restart is safe when the component is `running` "
      "or `failed`/`crashloop`, but pointless or harmful when the component is `starting`, `stopped`, or absent.",
      operations::RestartComponent, ActionOf, &ApiResponseOutput::Response_);
  AddOperationTool<StartComponentInput, ApiResponseOutput>(
      tools, rt, {"vandrel_start_component", "Start component", Mutating},
      "Start a deployed component or resume scheduling for a scheduled component. This changes live "
      "infrastructure. Preconditions: call `vandrel_get_component_status` first; useful when the component is "
      "`stopped` or `suspended`. Calling on an already-running component is a no-op except when `now` triggers an "
      "immediate scheduled run.",
      operations::StartComponent,
      [](const StartComponentInput& in) {
        // Now takes the fourth position, where ActionOf puts a fixed false. When it is true, a
        // scheduled component runs at once as well as having its schedule resumed; when it is
        // false, the schedule is resumed without the extra run.
        return operations::ComponentActionOptions{in.Project, in.Stage, in.Component, in.Now};
      },
      &ApiResponseOutput::Response_);
  AddOperationTool<ComponentActionInput, ApiResponseOutput>(
      tools, rt, {"vandrel_stop_component", "Stop component", Destructive},
      "Gracefully stop a deployed component or suspend scheduling for a scheduled component. This changes live "
      "infrastructure; force/kill stop is not exposed. Preconditions: call `vandrel_get_component_status` first; "
      "safe when the component is `running` or `starting`. Stopping a component blocks `vandrel_exec_session` and "
      "port-forwards on it until it is started again.",
      operations::StopComponent, ActionOf, &ApiResponseOutput::Response_);
  // Suspend and resume form a pair over the same input and conversion. Suspending outlasts the
  // call: a release can become active on a suspended stage, but nothing runs there until
  // vandrel_resume_stage is called.
  AddOperationTool<StageActionInput, ApiResponseOutput>(
      tools, rt, {"vandrel_suspend_stage", "Suspend stage", Destructive},
      "Suspend all deployed components on a stage and disable scheduled jobs. This changes live infrastructure.",
      operations::SuspendStage, StageActionOf, &ApiResponseOutput::Response_);
  AddOperationTool<StageActionInput, ApiResponseOutput>(
      tools, rt, {"vandrel_resume_stage", "Resume stage", Mutating},
      "Resume previously suspended components and scheduled jobs on a stage. This changes live infrastructure.",
      operations::ResumeStage, StageActionOf, &ApiResponseOutput::Response_);
}

}  // namespace

void registerDeploymentTools(ToolRegistry& tools, const ToolRuntime& rt) {
  AddPushTools(tools, rt);
  AddLifecycleTools(tools, rt);
}

}  // namespace mcp
