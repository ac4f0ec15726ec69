/*
 * Project and stage operations of one request each: a function maps its options onto the request,
 * and Call sends it and turns the answer or the failure into a Result. They share no state and
 * need no order among themselves. Operations that take several steps, such as OrientProject, are
 * built from reads like these.
 */
#include "operations/plain.hpp"
#include "operations/projects.hpp"
#include "operations/stages.hpp"

namespace operations {

Result<vandrel::User> GetCurrentUser(const Ctx& ctx, const Client& client) {
  return Call(client.DefaultAPI.UsersGet(ctx), "failed to get the authenticated user");
}
// All and Archived are passed on as they are, so the defaults ask for neither.
Result<vandrel::List<vandrel::Project>> ListProjects(const Ctx& ctx, const Client& client, ListProjectsOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsGet(ctx).All(o.All).Archived(o.Archived), "failed to list projects");
}
Result<vandrel::Project> GetProject(const Ctx& ctx, const Client& client, GetProjectOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectGet(ctx, o.Project), "failed to get project");
}
// Gives back the project the answer held, which may be absent even on success.
Result<vandrel::Project> DeleteProject(const Ctx& ctx, const Client& client, GetProjectOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectDelete(ctx, o.Project), "failed to delete project");
}
Result<vandrel::List<vandrel::ProjectMember>> ListProjectMembers(const Ctx& ctx, const Client& client,
                                                                 GetProjectOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectMembersGet(ctx, o.Project), "failed to list project members");
}
Result<ResponseStatus> RemoveProjectMember(const Ctx& ctx, const Client& client, ProjectMemberOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectMembersUserDelete(ctx, o.Project, o.User),
              "failed to remove project member");
}
// Takes the same options and gives the same record as GetProjectSshKey, but by a POST that
// generates the pair.
Result<vandrel::ProjectSshKeyResponse> CreateProjectSshKey(const Ctx& ctx, const Client& client, ProjectKeyOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectKeysSshPost(ctx, o.Project), "failed to generate SSH key pair");
}
Result<vandrel::ProjectSshKeyResponse> GetProjectSshKey(const Ctx& ctx, const Client& client, ProjectKeyOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectKeysSshGet(ctx, o.Project), "failed to get SSH key");
}
// The name and token travel in the request body, the project in the path.
Result<ResponseStatus> SetProjectPat(const Ctx& ctx, const Client& client, SetProjectPatOptions o) {
  vandrel::ProjectPatRequest pat;
  pat.SetName(std::move(o.Name));
  pat.SetToken(std::move(o.Token));
  return Call(client.PipelineAPI.PipelineProjectsProjectKeysPatPut(ctx, o.Project).ProjectPatRequest(std::move(pat)),
              "failed to store personal access token");
}
// Archived is always sent; OrientProject calls this once with false and, when asked, again with
// true.
Result<vandrel::List<vandrel::Stage>> ListStages(const Ctx& ctx, const Client& client, ListStagesOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesGet(ctx, o.Project).Archived(o.Archived),
              "failed to list stages");
}
Result<vandrel::Stage> GetStage(const Ctx& ctx, const Client& client, GetStageOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageGet(ctx, o.Project, o.Stage), "failed to get stage");
}
// Shares its options with GetStage, as both address a stage by project and stage name.
Result<vandrel::Stage> DeleteStage(const Ctx& ctx, const Client& client, GetStageOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageDelete(ctx, o.Project, o.Stage),
              "failed to delete stage");
}

}  // namespace operations
