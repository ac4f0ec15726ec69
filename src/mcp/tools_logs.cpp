// The log and notification tools: one bounded page of a component's, a stage's or a build's
// logs, or of a project's notifications, each read once.

#include "mcp/operation_tool.hpp"
#include "mcp/tools.hpp"
#include "operations/logs.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Registers four read-only tools that each answer with one bounded page, three of logs and one of
// project notifications. The log tools have separate input records, so a caller has to name what
// identifies the source, but their conversions produce the same LogsOptions and their results go
// into the same LogsOutput. The operation given at registration tells component, stage and build
// logs apart. Logs and notifications are registered by two functions that do not depend on each
// other.
#define MCP_LOGS_OUTPUT_FIELDS(REQ, OPT) REQ(Logs, "logs", operations::Nullable<vandrel::LogResult>)
VANDREL_RECORD(LogsOutput, MCP_LOGS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(LogsOutput)

#define MCP_PROJECT_NOTIFICATIONS_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Notifications, "notifications", operations::Nullable<vandrel::Notifications>)
VANDREL_RECORD(ProjectNotificationsOutput, MCP_PROJECT_NOTIFICATIONS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ProjectNotificationsOutput)

namespace {

using enum ToolClass;

// The rows every log input ends with, as the operation reads them.
#define MCP_LOG_FILTER_FIELDS(REQ, OPT, NUL)                                                \
  OPT(Query, "query", std::string, "filter logs by a case-insensitive search term")         \
  OPT(Since, "since", std::string,                                                          \
      "return logs newer than a relative duration like 5s, 2m, 3h or 5d3h7m10s")           \
  OPT(Size, "size", std::int32_t, "maximum number of log entries to return (default 100)")

// The filter rows come in by handing REQ, OPT and NUL on to the nested macro, so they expand in
// whichever way this list is expanded. A row added there appears in three input records, but has
// no effect until the three conversions also copy it.
#define MCP_COMPONENT_LOGS_INPUT_FIELDS(REQ, OPT, NUL)                                      \
  REQ(Project, "project", std::string, "name of the project")                              \
  REQ(Stage, "stage", std::string, "name of the stage")                                    \
  REQ(Component, "component", std::string, "name of the component whose logs to retrieve") \
  MCP_LOG_FILTER_FIELDS(REQ, OPT, NUL)
VANDREL_INPUT_RECORD(ComponentLogsInput, MCP_COMPONENT_LOGS_INPUT_FIELDS)

#define MCP_STAGE_LOGS_INPUT_FIELDS(REQ, OPT, NUL)                              \
  REQ(Project, "project", std::string, "name of the project")                  \
  REQ(Stage, "stage", std::string, "name of the stage whose logs to retrieve") \
  MCP_LOG_FILTER_FIELDS(REQ, OPT, NUL)
VANDREL_INPUT_RECORD(StageLogsInput, MCP_STAGE_LOGS_INPUT_FIELDS)

#define MCP_BUILD_LOGS_INPUT_FIELDS(REQ, OPT, NUL)                              \
  REQ(Project, "project", std::string, "name of the project")                  \
  REQ(Build, "build", std::string, "name of the build whose logs to retrieve") \
  MCP_LOG_FILTER_FIELDS(REQ, OPT, NUL)
VANDREL_INPUT_RECORD(BuildLogsInput, MCP_BUILD_LOGS_INPUT_FIELDS)

#define MCP_PROJECT_NOTIFICATIONS_INPUT_FIELDS(REQ, OPT, NUL)                                                 \
  REQ(Project, "project", std::string, "name of the project whose notifications to retrieve")                \
  OPT(Since, "since", std::string,                                                                           \
      "return notifications newer than a relative duration like 5s, 2m, 3h or 5d3h7m10s; mutually exclusive " \
      "with since_time")                                                                                     \
  OPT(SinceTime, "since_time", std::string,                                                                  \
      "return notifications after a specific RFC3339 timestamp, e.g. 2022-03-29T14:35Z; mutually exclusive "  \
      "with since")                                                                                          \
  OPT(From, "from", std::int32_t, "zero-based offset for pagination")                                        \
  OPT(Size, "size", std::int32_t, "maximum number of notifications to return (default 100)")
VANDREL_INPUT_RECORD(ProjectNotificationsInput, MCP_PROJECT_NOTIFICATIONS_INPUT_FIELDS)

constexpr const char* kSnapshotNote = " This is a one-shot snapshot, not a live stream; there is no follow.";

}  // namespace

void registerLogTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // The std::string is needed because two C strings cannot be joined with +. The note brings its
  // own leading space, so the joined text reads "logs. This is".
  AddOperationTool<ComponentLogsInput, LogsOutput>(
      tools, rt, {"vandrel_get_component_logs", "Get component logs", ReadOnly},
      std::string("Get a bounded snapshot of a component's logs.") + kSnapshotNote, operations::GetComponentLogs,
      [](const ComponentLogsInput& in) {
        // LogsOptions is filled by position: project, stage, component, build, query, since, size.
        // This input has no build, so a literal holds the fourth place and keeps the filters after
        // it in line. Size goes on as received; the default of 100 is not applied here.
        return operations::LogsOptions{in.Project, in.Stage, in.Component, "", in.Query, in.Since, in.Size};
      },
      &LogsOutput::Logs_);
  AddOperationTool<StageLogsInput, LogsOutput>(
      tools, rt, {"vandrel_get_stage_logs", "Get stage logs", ReadOnly},
      std::string("Get a bounded snapshot of a stage's logs.") + kSnapshotNote, operations::GetStageLogs,
      [](const StageLogsInput& in) {
        return operations::LogsOptions{in.Project, in.Stage, "", "", in.Query, in.Since, in.Size};
      },
      &LogsOutput::Logs_);
  AddOperationTool<BuildLogsInput, LogsOutput>(
      tools, rt, {"vandrel_get_build_logs", "Get build logs", ReadOnly},
      std::string("Get a bounded snapshot of a build's logs.") + kSnapshotNote, operations::GetBuildLogs,
      [](const BuildLogsInput& in) {
        // Build goes fourth, after the places for stage and component, although it is the second
        // thing the caller names. Put second, it would compile and be taken for a stage.
        return operations::LogsOptions{in.Project, "", "", in.Build, in.Query, in.Since, in.Size};
      },
      &LogsOutput::Logs_);
}

void registerNotificationTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // One call reads one page and paging is left to the caller: from 0 with size 100 covers entries
  // 0 to 99, and from 100 with the same size continues after them.
  AddOperationTool<ProjectNotificationsInput, ProjectNotificationsOutput>(
      tools, rt, {"vandrel_get_project_notifications", "Get project notifications", ReadOnly},
      std::string("Get a bounded snapshot of project notifications.") + kSnapshotNote,
      operations::GetProjectNotifications,
      [](const ProjectNotificationsInput& in) {
        // Since and SinceTime are both handed on, and the conversion does not pick one. From and
        // Size are neighbouring 32-bit integers, so swapping them would compile and turn an offset
        // into a limit.
        return operations::NotificationsOptions{in.Project, in.Since, in.SinceTime, in.From, in.Size};
      },
      &ProjectNotificationsOutput::Notifications_);
}

}  // namespace mcp
