// The project tools: projects, their members and the orientation read.

#include "mcp/operation_tool.hpp"
#include "mcp/tool_outputs.hpp"
#include "mcp/tools.hpp"
#include "operations/orient.hpp"
#include "operations/projects.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// Registers the tools that list, read and change projects, manage their members and give a first
// picture of one project. Inputs are converted to the options an operation takes, and several
// tools share a conversion or a record. Delete, restore and the member list take the same
// one-field input as the plain read, while create, update, delete and restore answer with the same
// project record as it does. The groups share the registry and the runtime and pass nothing else
// between them.
#define MCP_LIST_PROJECTS_OUTPUT_FIELDS(REQ, OPT) REQ(Projects, "projects", vandrel::List<vandrel::Project>)
VANDREL_RECORD(ListProjectsOutput, MCP_LIST_PROJECTS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListProjectsOutput)

#define MCP_GET_PROJECT_OUTPUT_FIELDS(REQ, OPT) REQ(Project, "project", operations::Nullable<vandrel::Project>)
VANDREL_RECORD(GetProjectOutput, MCP_GET_PROJECT_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(GetProjectOutput)

#define MCP_LIST_PROJECT_MEMBERS_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Members, "members", vandrel::List<vandrel::ProjectMember>)
VANDREL_RECORD(ListProjectMembersOutput, MCP_LIST_PROJECT_MEMBERS_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ListProjectMembersOutput)

#define MCP_ORIENT_PROJECT_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Result, "result", operations::Nullable<operations::OrientProjectResult>)
VANDREL_RECORD(OrientProjectOutput, MCP_ORIENT_PROJECT_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(OrientProjectOutput)

namespace {

using enum ToolClass;

// The two flags are independent. `all` widens the organizations searched, while `archived`
// switches from active projects to archived ones instead of adding them, so seeing both kinds
// takes two calls.
#define MCP_LIST_PROJECTS_INPUT_FIELDS(REQ, OPT, NUL)                                                  \
  OPT(All, "all", bool, "include projects from all accessible organizations, not just the active one") \
  OPT(Archived, "archived", bool, "list archived (soft-deleted) projects instead of active ones")
VANDREL_INPUT_RECORD(ListProjectsInput, MCP_LIST_PROJECTS_INPUT_FIELDS)

#define MCP_GET_PROJECT_INPUT_FIELDS(REQ, OPT, NUL) \
  REQ(Project, "project", std::string, "name of the project to retrieve")
VANDREL_INPUT_RECORD(GetProjectInput, MCP_GET_PROJECT_INPUT_FIELDS)

#define MCP_CREATE_PROJECT_INPUT_FIELDS(REQ, OPT, NUL)                              \
  REQ(Project, "project", std::string, "name of the project to create")            \
  REQ(RepoUrl, "repo_url", std::string, "git clone URL of the project repository") \
  NUL(DisplayName, "display_name", std::string, "human-readable project display name")
VANDREL_INPUT_RECORD(CreateProjectInput, MCP_CREATE_PROJECT_INPUT_FIELDS)

#define MCP_UPDATE_PROJECT_INPUT_FIELDS(REQ, OPT, NUL)                                               \
  REQ(Project, "project", std::string, "name of the project to update")                             \
  OPT(RepoUrl, "repo_url", std::string, "new git clone URL; omit to keep the current URL")          \
  NUL(DisplayName, "display_name", std::string,                                                      \
      "new human-readable project display name; omit to keep the current name")
VANDREL_INPUT_RECORD(UpdateProjectInput, MCP_UPDATE_PROJECT_INPUT_FIELDS)

#define MCP_ADD_PROJECT_MEMBER_INPUT_FIELDS(REQ, OPT, NUL)                        \
  REQ(Project, "project", std::string, "name of the project")                    \
  REQ(User, "user", std::string, "user id (UUID) of the member to add")          \
  OPT(Owner, "owner", bool, "also grant the owner role; defaults to member access only")
VANDREL_INPUT_RECORD(AddProjectMemberInput, MCP_ADD_PROJECT_MEMBER_INPUT_FIELDS)

#define MCP_REMOVE_PROJECT_MEMBER_INPUT_FIELDS(REQ, OPT, NUL)  \
  REQ(Project, "project", std::string, "name of the project") \
  REQ(User, "user", std::string, "user id (UUID) of the member to remove")
VANDREL_INPUT_RECORD(RemoveProjectMemberInput, MCP_REMOVE_PROJECT_MEMBER_INPUT_FIELDS)

#define MCP_ORIENT_PROJECT_INPUT_FIELDS(REQ, OPT, NUL)                      \
  REQ(Project, "project", std::string, "name of the project to orient on") \
  OPT(IncludeArchivedStages, "include_archived_stages", bool,              \
      "also list archived stages (without their components); defaults to false")
VANDREL_INPUT_RECORD(OrientProjectInput, MCP_ORIENT_PROJECT_INPUT_FIELDS)

operations::GetProjectOptions ProjectOf(const GetProjectInput& in) { return {in.Project}; }

// A project itself: listed, read, created, changed, deleted and restored.
void AddProjectRecordTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // The two bools are matched by position, All before Archived. Swapped, they would still compile,
  // and a request for projects from all organizations would list archived ones instead.
  AddOperationTool<ListProjectsInput, ListProjectsOutput>(
      tools, rt, {"vandrel_list_projects", "List projects", ReadOnly},
      "List Vandrel projects visible to the authenticated user.", operations::ListProjects,
      [](const ListProjectsInput& in) { return operations::ListProjectsOptions{in.All, in.Archived}; },
      &ListProjectsOutput::Projects_);
  // ProjectOf and GetProjectInput also serve delete, restore and the member list. A field added
  // for reading would therefore show up as an input of those tools too.
  AddOperationTool<GetProjectInput, GetProjectOutput>(
      tools, rt, {"vandrel_get_project", "Get project", ReadOnly}, "Get metadata for a single Vandrel project.",
      operations::GetProject, ProjectOf, &GetProjectOutput::Project_);
  AddOperationTool<CreateProjectInput, GetProjectOutput>(
      tools, rt, {"vandrel_create_project", "Create project", Mutating},
      "Create a Vandrel project from a git repository. This changes live infrastructure by adding a project.",
      operations::CreateProject,
      [](const CreateProjectInput& in) {
        // Create and update fill the same SaveProjectOptions, and the operation passed at
        // registration separates them. Here the input requires RepoUrl, while DisplayName may be
        // missing and is handed on that way.
        return operations::SaveProjectOptions{in.Project, in.RepoUrl, in.DisplayName};
      },
      &GetProjectOutput::Project_);
  AddOperationTool<UpdateProjectInput, GetProjectOutput>(
      tools, rt, {"vandrel_update_project", "Update project", Mutating},
      "Update a Vandrel project's git repository URL or display name. This changes project metadata.",
      operations::UpdateProject,
      [](const UpdateProjectInput& in) {
        // Both RepoUrl and DisplayName may be left out, and what is left out keeps its current
        // value: an update with just a new display name leaves the URL alone. The conversion hands
        // such gaps on without filling them in, so the operation has to be able to tell them from
        // new values.
        return operations::SaveProjectOptions{in.Project, in.RepoUrl, in.DisplayName};
      },
      &GetProjectOutput::Project_);
  // Server policy decides whether the project is archived or deleted, so callers cannot count on
  // either. An archived project can be found with `archived` set in vandrel_list_projects and
  // brought back with vandrel_restore_project.
  AddOperationTool<GetProjectInput, GetProjectOutput>(
      tools, rt, {"vandrel_delete_project", "Delete project", Destructive},
      "Delete or archive a Vandrel project, depending on server policy. This is destructive and may stop all stages "
      "in the project.",
      operations::DeleteProject, ProjectOf, &GetProjectOutput::Project_);
  AddOperationTool<GetProjectInput, GetProjectOutput>(
      tools, rt, {"vandrel_restore_project", "Restore project", Mutating},
      "Restore an archived Vandrel project. This changes project state.", operations::RestoreProject, ProjectOf,
      &GetProjectOutput::Project_);
}

void AddProjectMemberTools(ToolRegistry& tools, const ToolRuntime& rt) {
  AddOperationTool<GetProjectInput, ListProjectMembersOutput>(
      tools, rt, {"vandrel_list_project_members", "List project members", ReadOnly},
      "List members and roles for a Vandrel project.", operations::ListProjectMembers, ProjectOf,
      &ListProjectMembersOutput::Members_);
  // The owner role comes on top of member access: without `owner` the user becomes a member, and
  // with it set to true both a member and an owner. The same call serves for a user who already
  // belongs to the project and then updates the roles, so there is no separate tool for that.
  AddOperationTool<AddProjectMemberInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_add_project_member", "Add project member", Mutating},
      "Add a member to a Vandrel project, or update their roles. The member is identified by user id (UUID), not "
      "name or email. By default the user gets member access; set owner to also grant the owner role.",
      operations::AddProjectMember,
      [](const AddProjectMemberInput& in) { return operations::ProjectMemberOptions{in.Project, in.User, in.Owner}; },
      &ResponseStatusOutput::Result_);
  // ProjectMemberOptions is shared with adding a member and has a place for the owner flag. This
  // input has no such field, so a fixed false fills the place. The caller cannot name a role here;
  // the removal concerns the member as a whole.
  AddOperationTool<RemoveProjectMemberInput, ResponseStatusOutput>(
      tools, rt, {"vandrel_remove_project_member", "Remove project member", Destructive},
      "Remove a member from a Vandrel project, identified by user id (UUID).", operations::RemoveProjectMember,
      [](const RemoveProjectMemberInput& in) { return operations::ProjectMemberOptions{in.Project, in.User, false}; },
      &ResponseStatusOutput::Result_);
}

}  // namespace

void registerProjectTools(ToolRegistry& tools, const ToolRuntime& rt) {
  AddProjectRecordTools(tools, rt);
  AddProjectMemberTools(tools, rt);
  // Trouble with one stage does not fail the call. If one of three stages cannot be read fully,
  // the answer still comes back and that stage carries the reason in `errors`, so callers have to
  // look there before relying on what it says about components or the active release.
  AddOperationTool<OrientProjectInput, OrientProjectOutput>(
      tools, rt, {"vandrel_orient_project", "Orient project", ReadOnly},
      "Aggregate read returning project metadata, every active stage, the components deployed on each, and the "
      "active release per stage — in one call. Designed for the first interaction with a project in a session: it "
      "satisfies the 'orient before mutating' rule without four separate reads. Per-stage errors are collected into "
      "each stage's `errors` field rather than failing the whole call.",
      operations::OrientProject,
      [](const OrientProjectInput& in) {
        // Archived stages are added on request and come without their components. A missing
        // component list on such a stage is therefore expected and does not mean that nothing was
        // ever deployed there.
        return operations::OrientProjectOptions{in.Project, in.IncludeArchivedStages};
      },
      &OrientProjectOutput::Result_);
}

}  // namespace mcp
