// The automation tools: a project's auto-build webhook and a stage's auto-release rules.

#include "mcp/operation_tool.hpp"
#include "mcp/tool_outputs.hpp"
#include "mcp/tools.hpp"
#include "operations/automation.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// The field is nullable so that a project without a webhook answers "webhook": null, as the
// description of vandrel_get_auto_build promises. The record's member is Webhook_, with a trailing
// underscore; the registrations below refer to it by that name.
#define MCP_AUTO_BUILD_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Webhook, "webhook", operations::Nullable<vandrel::BuildWebHookResponse>)
VANDREL_RECORD(AutoBuildOutput, MCP_AUTO_BUILD_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(AutoBuildOutput)

#define MCP_LIST_AUTO_RELEASES_OUTPUT_FIELDS(REQ, OPT) \
  REQ(AutoReleases, "auto_releases", vandrel::List<vandrel::ContinuousDeliveryConfiguration>)
VANDREL_RECORD(ListAutoReleasesOutput, MCP_LIST_AUTO_RELEASES_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListAutoReleasesOutput)

namespace {

using enum ToolClass;

// Shared by the get and the remove tool, which both need just the project. A field added here
// would appear in the input schema of both, which is why the add tool, with its extra
// renew_secret, has a record of its own.
#define MCP_AUTO_BUILD_INPUT_FIELDS(REQ, OPT, NUL) REQ(Project, "project", std::string, "name of the project")
VANDREL_INPUT_RECORD(AutoBuildInput, MCP_AUTO_BUILD_INPUT_FIELDS)

#define MCP_ADD_AUTO_BUILD_INPUT_FIELDS(REQ, OPT, NUL)        \
  REQ(Project, "project", std::string, "name of the project") \
  OPT(RenewSecret, "renew_secret", bool, "if an auto-build already exists, rotate its secret instead of failing")
VANDREL_INPUT_RECORD(AddAutoBuildInput, MCP_ADD_AUTO_BUILD_INPUT_FIELDS)

#define MCP_LIST_AUTO_RELEASES_INPUT_FIELDS(REQ, OPT, NUL)    \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage")
VANDREL_INPUT_RECORD(ListAutoReleasesInput, MCP_LIST_AUTO_RELEASES_INPUT_FIELDS)

#define MCP_SET_AUTO_RELEASE_INPUT_FIELDS(REQ, OPT, NUL)                                                    \
  REQ(Project, "project", std::string, "name of the project")                                              \
  REQ(Stage, "stage", std::string, "name of the stage")                                                    \
  REQ(Branch, "branch", std::string, "branch that triggers the auto-release")                              \
  OPT(Config, "config", std::string, "stage configuration to release; omit to use the stage's current config") \
  OPT(Disabled, "disabled", bool, "create or update the entry but leave it inactive")
VANDREL_INPUT_RECORD(SetAutoReleaseInput, MCP_SET_AUTO_RELEASE_INPUT_FIELDS)

#define MCP_REMOVE_AUTO_RELEASE_INPUT_FIELDS(REQ, OPT, NUL)                                     \
  REQ(Project, "project", std::string, "name of the project")                                  \
  REQ(Stage, "stage", std::string, "name of the stage")                                        \
  REQ(Branch, "branch", std::string, "branch whose auto-release to remove")                    \
  OPT(Config, "config", std::string,                                                           \
      "stage configuration of the entry to remove; omit to target the entry using the current config")
VANDREL_INPUT_RECORD(RemoveAutoReleaseInput, MCP_REMOVE_AUTO_RELEASE_INPUT_FIELDS)

operations::AutoBuildOptions ProjectOf(const AutoBuildInput& in) { return {in.Project}; }

}  // namespace

// Each tool is added in the order written here, and ToolRegistry keeps the rows in that order, so
// moving a block moves its catalogue row. The add handler holds `rt` by reference, so the runtime
// must outlive the server that the tools are registered on.
void registerAutomationTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // The last three arguments are the operation, the function that builds its options from the
  // input, and the output member that receives its result. ProjectOf does the middle step here and
  // for the remove tool.
  AddOperationTool<AutoBuildInput, AutoBuildOutput>(
      tools, rt, {"vandrel_get_auto_build", "Get auto-build", ReadOnly},
      "Get the project's auto-build webhook (endpoint and secret), or null if none is configured. The returned "
      "secret is sensitive; do not echo it back unless asked.",
      operations::GetAutoBuild, ProjectOf, &AutoBuildOutput::Webhook_);
  // Written with AddTool because AddAutoBuild takes the renew flag as a separate argument after
  // its options, so the handler does more than fill one options value.
  AddTool<AddAutoBuildInput, AutoBuildOutput>(
      tools, {"vandrel_add_auto_build", "Add auto-build", Mutating},
      "Create the project's auto-build webhook and return its endpoint and secret. If one already exists this fails "
      "unless renew_secret is set, because re-creating rotates the secret. The returned secret is sensitive.",
      [&rt](const ToolCall& call, const AddAutoBuildInput& in) -> ToolResult<AutoBuildOutput> {
        // The client is asked for at each call, not when the tool is registered. RenewSecret goes
        // through unchanged, and the operation decides what an existing webhook means.
        auto [webhook, err] = operations::AddAutoBuild(call.Ctx(), rt.Client(), {in.Project}, in.RenewSecret);
        // Converts to a ToolResult holding the error, which AddTool turns into an error result;
        // `webhook` is not looked at in that case.
        if (err) return err;
        AutoBuildOutput out;
        out.Webhook_ = std::move(webhook);
        // No replacement text is given, so the webhook, secret included, goes out both as JSON
        // text content and as structuredContent.
        return out;
      });
  AddOperationTool<AutoBuildInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_remove_auto_build", "Remove auto-build", Destructive},
      "Remove the project's auto-build webhook.", operations::RemoveAutoBuild, ProjectOf,
      &ResponseStatusOutput::Result_);
  // The result is a list, so this tool has its own output record instead of the shared status one.
  AddOperationTool<ListAutoReleasesInput, ListAutoReleasesOutput>(
      tools, rt, {"vandrel_list_auto_releases", "List auto-releases", ReadOnly},
      "List the auto-release (continuous delivery) entries configured on a stage. Each entry maps a branch (and "
      "optional config) to whether it is active.",
      operations::ListAutoReleases,
      [](const ListAutoReleasesInput& in) { return operations::AutoReleaseListOptions{in.Project, in.Stage}; },
      &ListAutoReleasesOutput::AutoReleases_);
  AddOperationTool<SetAutoReleaseInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_set_auto_release", "Set auto-release", Mutating},
      "Add or update an auto-release entry on a stage: when the given branch builds, deploy it (using the given "
      "config, or the stage's current config). Updates the matching entry in place or appends a new one. Set "
      "disabled to keep the entry inactive.",
      operations::SetAutoRelease,
      [](const SetAutoReleaseInput& in) {
        // An empty config becomes an absent one, so "" and an omitted config both mean the stage's
        // current config. The input says "disabled" while the options' last field says active,
        // hence the negation: branch "main" with config "" and disabled true gives {project,
        // stage, "main", nullopt, false}.
        return operations::AutoReleaseOptions{in.Project, in.Stage, in.Branch, optionalString(in.Config),
                                              !in.Disabled};
      },
      &ResponseStatusOutput::Result_);
  AddOperationTool<RemoveAutoReleaseInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_remove_auto_release", "Remove auto-release", Destructive},
      "Remove an auto-release entry for a branch (and optional config) from a stage.", operations::RemoveAutoRelease,
      [](const RemoveAutoReleaseInput& in) {
        // Uses the same options type as vandrel_set_auto_release. The config must go through
        // optionalString here as well, so that an entry set without a config is addressed the same
        // way when it is removed. The last field is a constant because this input has no disabled
        // flag to derive it from.
        return operations::AutoReleaseOptions{in.Project, in.Stage, in.Branch, optionalString(in.Config), false};
      },
      &ResponseStatusOutput::Result_);
}

}  // namespace mcp
