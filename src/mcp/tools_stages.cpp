// The stage tools: a project's stages, their creation, change, archiving and restoring.

#include "mcp/operation_tool.hpp"
#include "mcp/tools.hpp"
#include "operations/stages.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// The list is wrapped in a record with a single key, so the output is a JSON object and not a bare
// array.
#define MCP_LIST_STAGES_OUTPUT_FIELDS(REQ, OPT) REQ(Stages, "stages", vandrel::List<vandrel::Stage>)
VANDREL_RECORD(ListStagesOutput, MCP_LIST_STAGES_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListStagesOutput)

#define MCP_GET_STAGE_OUTPUT_FIELDS(REQ, OPT) REQ(Stage, "stage", operations::Nullable<vandrel::Stage>)
VANDREL_RECORD(GetStageOutput, MCP_GET_STAGE_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetStageOutput)

namespace {

using enum ToolClass;

// `archived` chooses between two lists, and no value of it returns active and archived stages
// together.
#define MCP_LIST_STAGES_INPUT_FIELDS(REQ, OPT, NUL)                               \
  REQ(Project, "project", std::string, "name of the project whose stages to list") \
  OPT(Archived, "archived", bool, "list archived (soft-deleted) stages instead of active ones")
VANDREL_INPUT_RECORD(ListStagesInput, MCP_LIST_STAGES_INPUT_FIELDS)

#define MCP_GET_STAGE_INPUT_FIELDS(REQ, OPT, NUL)              \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage to retrieve")
VANDREL_INPUT_RECORD(GetStageInput, MCP_GET_STAGE_INPUT_FIELDS)

#define MCP_CREATE_STAGE_INPUT_FIELDS(REQ, OPT, NUL)                                  \
  REQ(Project, "project", std::string, "name of the project")                        \
  REQ(Stage, "stage", std::string, "name of the stage to create")                    \
  REQ(Type, "type", std::string, "stage type: dev, qa, or prod")                     \
  NUL(DisplayName, "display_name", std::string, "human-readable stage display name") \
  NUL(OutpostUri, "outpost_uri", std::string, "outpost URI to link to this stage")
VANDREL_INPUT_RECORD(CreateStageInput, MCP_CREATE_STAGE_INPUT_FIELDS)

#define MCP_UPDATE_STAGE_INPUT_FIELDS(REQ, OPT, NUL)                                                 \
  REQ(Project, "project", std::string, "name of the project")                                       \
  REQ(Stage, "stage", std::string, "name of the stage to update")                                   \
  OPT(Type, "type", std::string, "new stage type: dev, qa, or prod; omit to keep current type")     \
  NUL(DisplayName, "display_name", std::string,                                                      \
      "new human-readable stage display name; omit to keep the current name")                       \
  NUL(OutpostUri, "outpost_uri", std::string, "new outpost URI; omit to keep the current outpost URI")
VANDREL_INPUT_RECORD(UpdateStageInput, MCP_UPDATE_STAGE_INPUT_FIELDS)

operations::GetStageOptions StageOf(const GetStageInput& in) { return {in.Project, in.Stage}; }

// Create and update take the same fields; update's missing type is the empty one, which keeps it.
template <class In>
operations::SaveStageOptions SaveOf(const In& in) {
  // One template serves both inputs because it relies only on their member names, so renaming a
  // field in just one record stops the build. An update that gives only a display name arrives
  // with an empty type and no outpost URI, which is how the operation knows what to keep. That the
  // type is dev, qa or prod is not checked here.
  return {in.Project, in.Stage, in.Type, in.DisplayName, in.OutpostUri};
}

}  // namespace

// Each tool pairs an input record, an operation, a function building its options and the output
// member for the result. `rt` is passed by reference to each registration and must outlive the
// tools.
void registerStageTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // The lambda spells out ListStagesOptions because it declares no return type to which a bare
  // braced list could convert.
  AddOperationTool<ListStagesInput, ListStagesOutput>(
      tools, rt, {"vandrel_list_stages", "List stages", ReadOnly}, "List the stages of a Vandrel project.",
      operations::ListStages,
      [](const ListStagesInput& in) { return operations::ListStagesOptions{in.Project, in.Archived}; },
      &ListStagesOutput::Stages_);
  // GetStageOutput is shared by the five tools that deal with a single stage, so a client reads
  // `stage` the same way after a get, create, update, delete or restore.
  AddOperationTool<GetStageInput, GetStageOutput>(
      tools, rt, {"vandrel_get_stage", "Get stage", ReadOnly}, "Get metadata for a single Vandrel stage.",
      operations::GetStage, StageOf, &GetStageOutput::Stage_);
  // The template argument has to be written out: SaveOf alone names no single function that could
  // be passed on.
  AddOperationTool<CreateStageInput, GetStageOutput>(
      tools, rt, {"vandrel_create_stage", "Create stage", Mutating},
      "Create a stage in a Vandrel project. This changes live infrastructure by adding an environment.",
      operations::CreateStage, SaveOf<CreateStageInput>, &GetStageOutput::Stage_);
  // Same output and options type as create, but with UpdateStageInput, whose type may be left out.
  AddOperationTool<UpdateStageInput, GetStageOutput>(
      tools, rt, {"vandrel_update_stage", "Update stage", Mutating},
      "Update a Vandrel stage's type, display name, or outpost link. This changes stage metadata.",
      operations::UpdateStage, SaveOf<UpdateStageInput>, &GetStageOutput::Stage_);
  // The tool is called delete but archives, and vandrel_restore_stage is the way back. It is still
  // Destructive, since running components may stop.
  AddOperationTool<GetStageInput, GetStageOutput>(
      tools, rt, {"vandrel_delete_stage", "Delete stage", Destructive},
      "Archive a Vandrel stage. This is destructive and may stop deployed components.", operations::DeleteStage,
      StageOf, &GetStageOutput::Stage_);
  // Takes the same input as delete, so the project and stage names that archived a stage also
  // bring it back.
  AddOperationTool<GetStageInput, GetStageOutput>(
      tools, rt, {"vandrel_restore_stage", "Restore stage", Mutating},
      "Restore an archived Vandrel stage in suspended state. This changes stage state.", operations::RestoreStage,
      StageOf, &GetStageOutput::Stage_);
}

}  // namespace mcp
