// The component tools: the components deployed on a stage, their status, and the wait for one.

#include "mcp/operation_tool.hpp"
#include "mcp/tools.hpp"
#include "operations/components.hpp"
#include "operations/wait_component.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Registers read-only tools that show which components are deployed on a stage, describe one of
// them, report its runtime status and wait for it to reach a wanted status. The single-component
// tools identify their target by project, stage and component name, mapped by position into
// operations::ComponentOptions. The wait tool uses the same three names but builds its options
// field by field, since it adds target statuses and polling limits. Callers are meant to check the
// status before acting on a component and to wait after starting, stopping or restarting it.
#define MCP_LIST_COMPONENTS_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Components, "components", vandrel::List<vandrel::DeployedComponent>)
VANDREL_RECORD(ListComponentsOutput, MCP_LIST_COMPONENTS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListComponentsOutput)

#define MCP_GET_COMPONENT_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Component, "component", operations::Nullable<vandrel::DeployedComponent>)
VANDREL_RECORD(GetComponentOutput, MCP_GET_COMPONENT_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetComponentOutput)

#define MCP_GET_COMPONENT_STATUS_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Status, "status", operations::Nullable<vandrel::DeployedComponentStatus>)
VANDREL_RECORD(GetComponentStatusOutput, MCP_GET_COMPONENT_STATUS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetComponentStatusOutput)

namespace {

using enum ToolClass;

// Unlike the records below it has no component field, because it addresses the whole stage.
#define MCP_LIST_COMPONENTS_INPUT_FIELDS(REQ, OPT, NUL)      \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage whose components to list")
VANDREL_INPUT_RECORD(ListComponentsInput, MCP_LIST_COMPONENTS_INPUT_FIELDS)

#define MCP_GET_COMPONENT_STATUS_INPUT_FIELDS(REQ, OPT, NUL)   \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage")       \
  REQ(Component, "component", std::string, "name of the component whose status to retrieve")
VANDREL_INPUT_RECORD(GetComponentStatusInput, MCP_GET_COMPONENT_STATUS_INPUT_FIELDS)

#define MCP_WAIT_FOR_COMPONENT_INPUT_FIELDS(REQ, OPT, NUL)                                                    \
  REQ(Project, "project", std::string, "name of the project")                                                \
  REQ(Stage, "stage", std::string, "name of the stage")                                                      \
  REQ(Component, "component", std::string, "name of the component to wait on")                               \
  OPT(TargetStatuses, "target_statuses", vandrel::List<std::string>,                                         \
      "statuses that satisfy the wait, case-insensitive; defaults to ['running']. Use ['stopped','suspended'] " \
      "after vandrel_stop_component")                                                                        \
  OPT(PollIntervalSeconds, "poll_interval_seconds", std::int64_t, kPollIntervalDescription)                  \
  OPT(TimeoutSeconds, "timeout_seconds", std::int64_t, kTimeoutDescription)
VANDREL_INPUT_RECORD(WaitForComponentInput, MCP_WAIT_FOR_COMPONENT_INPUT_FIELDS)

operations::ComponentOptions ComponentOf(const GetComponentStatusInput& in) {
  // All three slots hold names, so a swapped pair could still compile and then look up the wrong
  // thing. Keep the order project, stage, component.
  return {in.Project, in.Stage, in.Component};
}

}  // namespace

void registerComponentTools(ToolRegistry& tools, const ToolRuntime& rt) {
  AddOperationTool<ListComponentsInput, ListComponentsOutput>(
      tools, rt, {"vandrel_list_components", "List components", ReadOnly},
      "List the components currently deployed on a Vandrel stage.", operations::ListComponents,
      [](const ListComponentsInput& in) { return operations::ListComponentsOptions{in.Project, in.Stage}; },
      &ListComponentsOutput::Components_);
  // Uses the input record named after the status tool, so both tools take the same three
  // arguments. Rewording a field description there changes what callers read for both.
  AddOperationTool<GetComponentStatusInput, GetComponentOutput>(
      tools, rt, {"vandrel_get_component", "Get component", ReadOnly}, "Get metadata for a deployed component.",
      operations::GetComponent, ComponentOf, &GetComponentOutput::Component_);
  // The long description is functional text: it tells a calling model which status permits which
  // action, for example start for `stopped` but not exec or restart. Keep it in step with the
  // statuses and tool names it mentions.
  AddOperationTool<GetComponentStatusInput, GetComponentStatusOutput>(
      tools, rt, {"vandrel_get_component_status", "Get component status", ReadOnly},
      "Get the runtime status of a deployed component: instances, health, ingresses, scheduling. Call this "
      "**before** any of `vandrel_exec_session`, `vandrel_create_exec_endpoint`, "
      "`vandrel_create_port_forward_endpoint`, `vandrel_restart_component`, `vandrel_start_component`, "
      "`vandrel_stop_component` to confirm the component exists and is in a state where the action is safe. Typical "
      "status values: `running` (instances healthy), `starting`/`pending` (still coming up; do not exec or restart "
      "yet), `stopped`/`suspended` (use start, not exec or restart), `failed`/`crashloop` (read logs first, then "
      "maybe restart), `scheduled` (cron component awaiting next trigger).",
      operations::GetComponentStatus, ComponentOf, &GetComponentStatusOutput::Status_);
  // The wait can end in three ways: a target status is reached, the component enters failed or
  // crashloop, or time runs out. The second and third are told apart by `failed: true` and
  // `timed_out: true`, so a caller must look at these flags before treating the wait as a success.
  AddWaitTool<WaitForComponentInput>(
      tools, rt, {"vandrel_wait_for_component", "Wait for component", ReadOnly},
      "Block until a component reaches one of the target statuses (default: running), enters failed/crashloop "
      "(`failed: true` — returns early so you can read logs instead of burning the budget), or the timeout elapses "
      "(`timed_out: true`). Use this after `vandrel_restart_component` / `vandrel_start_component` / "
      "`vandrel_stop_component` instead of a client-side polling loop over `vandrel_get_component_status`: the "
      "server polls on the caller's behalf and returns once. After a stop, pass target_statuses "
      "['stopped','suspended'].",
      operations::WaitForComponent, [](const WaitForComponentInput& in) {
        // Stage, component and target statuses are set below; the project, poll interval and
        // timeout are not, and so are left to WaitOptionsOf.
        auto o = WaitOptionsOf<operations::WaitForComponentOptions>(in);
        o.Stage = in.Stage;
        o.Component = in.Component;
        // An omitted list becomes an empty one, so from here on it looks the same as an empty list
        // sent by the caller. The documented default of 'running' is not filled in here but left
        // to the operation. Given ['stopped','suspended'], both entries pass through unchanged,
        // and ignoring case is also left to the operation.
        o.TargetStatuses = in.TargetStatuses.value_or(std::vector<std::string>{});
        return o;
      });
}

}  // namespace mcp
