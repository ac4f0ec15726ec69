// The backup tools: a stage's backups, the making of one and restoring from one.

#include "mcp/operation_tool.hpp"
#include "mcp/tool_outputs.hpp"
#include "mcp/tools.hpp"
#include "operations/backups.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Registers the tools that list, fetch, create and restore the backups of a stage. A call arrives
// as an input record, a small mapping turns it into operations::BackupOptions, the named operation
// runs, and the last argument tells which output field takes its result. The tools share that one
// options type, so each mapping fills only the slots its operation needs. Restoring ends a longer
// sequence: create a backup, poll it until its storages are ready, suspend the stage, restore,
// then resume the stage.
#define MCP_LIST_BACKUPS_OUTPUT_FIELDS(REQ, OPT) REQ(Backups, "backups", vandrel::List<vandrel::Backup>)
// The field Backups becomes the member Backups_ in an output record, while input records keep the
// plain name, as in in.Project. Output records sit directly in mcp, not in the unnamed namespace,
// so their names must stay unique across its sources.
VANDREL_RECORD(ListBackupsOutput, MCP_LIST_BACKUPS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListBackupsOutput)

#define MCP_GET_BACKUP_OUTPUT_FIELDS(REQ, OPT) REQ(Backup, "backup", operations::Nullable<vandrel::Backup>)
VANDREL_RECORD(GetBackupOutput, MCP_GET_BACKUP_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetBackupOutput)

#define MCP_CREATE_BACKUP_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Result, "result", operations::Nullable<operations::CreateBackupResult>)
VANDREL_RECORD(CreateBackupOutput, MCP_CREATE_BACKUP_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(CreateBackupOutput)

namespace {

using enum ToolClass;

#define MCP_LIST_BACKUPS_INPUT_FIELDS(REQ, OPT, NUL)         \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage whose backups to list")
VANDREL_INPUT_RECORD(ListBackupsInput, MCP_LIST_BACKUPS_INPUT_FIELDS)

#define MCP_GET_BACKUP_INPUT_FIELDS(REQ, OPT, NUL)             \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(Stage, "stage", std::string, "name of the stage")       \
  REQ(Backup, "backup", std::string, "name of the backup to retrieve or restore")
VANDREL_INPUT_RECORD(GetBackupInput, MCP_GET_BACKUP_INPUT_FIELDS)

#define MCP_CREATE_BACKUP_INPUT_FIELDS(REQ, OPT, NUL)                 \
  REQ(Project, "project", std::string, "name of the project")        \
  REQ(Stage, "stage", std::string, "name of the stage to back up")   \
  REQ(DisplayName, "display_name", std::string, "human-readable display name for the backup")
VANDREL_INPUT_RECORD(CreateBackupInput, MCP_CREATE_BACKUP_INPUT_FIELDS)

operations::BackupOptions BackupOf(const GetBackupInput& in) { return {in.Project, in.Stage, in.Backup, ""}; }

}  // namespace

void registerBackupTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // BackupOptions is filled by position: project, stage, backup, display name. Swapping two text
  // arguments could still compile, so keep every mapping in step with the struct.
  AddOperationTool<ListBackupsInput, ListBackupsOutput>(
      tools, rt, {"vandrel_list_backups", "List backups", ReadOnly}, "List backups available on a Vandrel stage.",
      operations::ListBackups,
      [](const ListBackupsInput& in) { return operations::BackupOptions{in.Project, in.Stage, "", ""}; },
      &ListBackupsOutput::Backups_);
  AddOperationTool<GetBackupInput, GetBackupOutput>(
      tools, rt, {"vandrel_get_backup", "Get backup", ReadOnly}, "Get details for a single backup.",
      operations::GetBackup, BackupOf, &GetBackupOutput::Backup_);
  // The caller supplies only a display name, because the server assigns the name that identifies
  // the backup. That assigned name comes back in the result.
  AddOperationTool<CreateBackupInput, CreateBackupOutput>(
      tools, rt, {"vandrel_create_backup", "Create backup", Mutating},
      "Create a backup of persistent storages on a stage. This changes live infrastructure by starting a backup job. "
      "The server assigns the backup name; this tool best-effort discovers it and returns it under `result.backup` "
      "(its `name` is the id to pass to `vandrel_get_backup` / `vandrel_restore_backup`). The backup snapshot "
      "completes asynchronously — poll `vandrel_get_backup` until its storages report `ready: true` before "
      "restoring.",
      operations::CreateBackup,
      [](const CreateBackupInput& in) { return operations::BackupOptions{in.Project, in.Stage, "", in.DisplayName}; },
      &CreateBackupOutput::Result_);
  // Shares its input record and BackupOf with vandrel_get_backup, so the name that fetches a
  // backup also selects it here. A change to either one reaches this Destructive tool too.
  AddOperationTool<GetBackupInput, ApiResponseOutput>(
      tools, rt, {"vandrel_restore_backup", "Restore backup", Destructive},
      "Restore a backup to a stage. This changes live infrastructure and may replace running state or data. "
      "Precondition: the stage must be suspended first (use `vandrel_suspend_stage`); restoring a stage that is not "
      "suspended fails with \"Stage is not suspended\". Resume the stage afterwards with `vandrel_resume_stage`.",
      operations::RestoreBackup, BackupOf, &ApiResponseOutput::Response_);
}

}  // namespace mcp
