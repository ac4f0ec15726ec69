/*
 * Sends requests for projects, members and keys, mostly as a single Call that folds the answer or
 * its failure into one Result. Create, update and restore take more steps: they check the name,
 * read, build a ProjectNew body and finish in the shared PutProject, so what the read shows
 * decides whether and what they write. Requests that change something pass a second text for the
 * case where the answer is lost.
 */
#include "operations/projects.hpp"

#include "operations/names.hpp"
#include "operations/plain.hpp"
#include "operations/quote.hpp"
#include "operations/record_edits.hpp"

namespace operations {

Result<vandrel::User> GetCurrentUser(const Ctx& ctx, const Client& client) {
  return Call(client.DefaultAPI.UsersGet(ctx), "failed to get the authenticated user");
}
// Both flags are sent even when false, so the request does not depend on the server's defaults.
Result<vandrel::List<vandrel::Project>> ListProjects(const Ctx& ctx, const Client& client, ListProjectsOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsGet(ctx).All(o.All).Archived(o.Archived), "failed to list projects");
}
// Also the read UpdateProject starts from; a success may still come without a value, which that
// caller has to test for.
Result<vandrel::Project> GetProject(const Ctx& ctx, const Client& client, GetProjectOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectGet(ctx, o.Project), "failed to get project");
}
Result<vandrel::Project> DeleteProject(const Ctx& ctx, const Client& client, GetProjectOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectDelete(ctx, o.Project), {"failed to delete project", "the project may have been deleted"});
}
Result<vandrel::List<vandrel::ProjectMember>> ListProjectMembers(const Ctx& ctx, const Client& client,
                                                                 GetProjectOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectMembersGet(ctx, o.Project), "failed to list project members");
}
// Only Project and User matter here; Owner plays no part in a removal.
Result<ResponseStatus> RemoveProjectMember(const Ctx& ctx, const Client& client, ProjectMemberOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectMembersUserDelete(ctx, o.Project, o.User),
              {"failed to remove project member", "the member may have been removed"});
}
Result<vandrel::ProjectSshKeyResponse> CreateProjectSshKey(const Ctx& ctx, const Client& client, ProjectKeyOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectKeysSshPost(ctx, o.Project),
              {"failed to generate SSH key pair", "the SSH key pair may have been generated"});
}
Result<vandrel::ProjectSshKeyResponse> GetProjectSshKey(const Ctx& ctx, const Client& client, ProjectKeyOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectKeysSshGet(ctx, o.Project), "failed to get SSH key");
}
Result<ResponseStatus> SetProjectPat(const Ctx& ctx, const Client& client, SetProjectPatOptions o) {
  vandrel::ProjectPatRequest pat;
  // Name and Token are moved out of the by-value options; Project is not, since the request below
  // still needs it.
  pat.SetName(std::move(o.Name));
  pat.SetToken(std::move(o.Token));
  return Call(client.PipelineAPI.PipelineProjectsProjectKeysPatPut(ctx, o.Project).ProjectPatRequest(std::move(pat)),
              {"failed to store personal access token", "the personal access token may have been stored"});
}

namespace {

// "failed to <verb> project"; a lost answer leaves "the project may have been <done>".
Result<vandrel::Project> PutProject(const Ctx& ctx, const Client& client, const std::string& project,
                                    vandrel::ProjectNew body, const std::string& verb, const std::string& done) {
  // Nothing is filled in here, so each caller must put into body every field it wants written.
  return Call(client.PipelineAPI.PipelineProjectsProjectPut(ctx, project).ProjectNew(std::move(body)),
              {"failed to " + verb + " project", "the project may have been " + done});
}

}  // namespace

Result<vandrel::Project> CreateProject(const Ctx& ctx, const Client& client, SaveProjectOptions o) {
  // Checked as a PUT although a read goes first: a read would send an empty name, while a change
  // refuses it.
  if (vandrel::Error err = CheckPathNames("PUT", {{"project", o.Project}})) return {std::nullopt, err};
  if (vandrel::Error err = CheckNameFree(client.PipelineAPI.PipelineProjectsProjectGet(ctx, o.Project),
                                         "failed to check project availability",
                                         "project " + Quote(o.Project) + " already exists")) {
    return {std::nullopt, err};
  }
  vandrel::ProjectNew body;
  body.SetRepoUrl(o.RepoURL);
  // An empty name that was given is sent as empty; only an absent one leaves the field unset.
  if (o.DisplayName) body.SetDisplayName(*o.DisplayName);
  return PutProject(ctx, client, o.Project, std::move(body), "create", "created");
}

Result<vandrel::Project> UpdateProject(const Ctx& ctx, const Client& client, SaveProjectOptions o) {
  if (vandrel::Error err = CheckPathNames("PUT", {{"project", o.Project}})) return {std::nullopt, err};
  // The current record is needed because the write below sends a whole body, not just the changed
  // fields.
  auto [current, err] = GetProject(ctx, client, {o.Project});
  if (err) return {std::nullopt, err};
  // Writing defaults over a project the read did not show would wipe its repository URL.
  if (!current) return {std::nullopt, vandrel::NewError("failed to get project: the answer held no project")};
  vandrel::ProjectNew body;
  // An empty RepoURL means "keep", so this operation cannot clear the URL.
  body.SetRepoUrl(o.RepoURL.empty() ? current->GetRepoUrl() : o.RepoURL);
  // The given name wins, then the current one; with neither, the field stays unset. With "Shop"
  // stored, no name given sends "Shop", while a given "" sends "".
  if (auto name = o.DisplayName ? o.DisplayName : current->GetDisplayNameOk()) body.SetDisplayName(*name);
  return PutProject(ctx, client, o.Project, std::move(body), "update", "updated");
}

// Looks the project up in the archived list instead of reading it by name, so a name missing from
// that list ends in an error and nothing is written.
Result<vandrel::Project> RestoreProject(const Ctx& ctx, const Client& client, GetProjectOptions o) {
  if (vandrel::Error err = CheckPathNames("PUT", {{"project", o.Project}})) return {std::nullopt, err};
  auto [archived, err] =
      Call(client.PipelineAPI.PipelineProjectsGet(ctx).All(false).Archived(true), "failed to list archived projects");
  if (err) return {std::nullopt, err};
  for (const vandrel::Project& project : archived.value_or(vandrel::List<vandrel::Project>{})) {
    // Names are compared exactly, and the first match returns from inside the loop.
    if (project.GetName() != o.Project) continue;
    vandrel::ProjectNew body;
    // The URL and display name are carried over from the listed record, so the write that changes
    // the status does not lose them.
    body.SetRepoUrl(project.GetRepoUrl());
    if (project.HasDisplayName()) body.SetDisplayName(project.GetDisplayName());
    body.SetStatus("active");
    return PutProject(ctx, client, o.Project, std::move(body), "restore", "restored");
  }
  // Reached when no listed name matched, which includes an empty list and an answer without one.
  return {std::nullopt, vandrel::NewError("project " + Quote(o.Project) + " is not archived or does not exist")};
}

// Both names are checked before the one request, the project first, so with two bad names the
// error is about the project.
Result<ResponseStatus> AddProjectMember(const Ctx& ctx, const Client& client, ProjectMemberOptions o) {
  if (vandrel::Error err = CheckPathNames("PUT", {{"project", o.Project}, {"user", o.User}})) {
    return {std::nullopt, err};
  }
  // The role list is never empty: without Owner it still holds "admin".
  return Call(client.PipelineAPI.PipelineProjectsProjectMembersUserPut(ctx, o.Project, o.User)
                  .RolesRequest(MemberRoles(o.Owner)),
              {"failed to add project member", "the member may have been added"});
}

}  // namespace operations
