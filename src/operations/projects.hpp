#pragma once
// Projects, their members and repository keys, and the signed-in user.

#include <optional>
#include <string>

#include "operations/response_status.hpp"
#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct SaveProjectOptions {
  std::string Project;
  std::string RepoURL;
  // Absent: not given; present and empty is a value of its own.
  std::optional<std::string> DisplayName;
};

struct GetProjectOptions {
  std::string Project;
};

struct ListProjectsOptions {
  bool All = false;
  bool Archived = false;
};

struct ProjectMemberOptions {
  std::string Project;
  std::string User;  // the user's id
  bool Owner = false;
};

struct ProjectKeyOptions {
  std::string Project;
};

struct SetProjectPatOptions {
  std::string Project;
  std::string Name;
  std::string Token;
};

// One call each.
Result<vandrel::User> GetCurrentUser(const Ctx& ctx, const Client& client);
Result<vandrel::List<vandrel::Project>> ListProjects(const Ctx& ctx, const Client& client, ListProjectsOptions o);
Result<vandrel::Project> GetProject(const Ctx& ctx, const Client& client, GetProjectOptions o);
Result<vandrel::Project> DeleteProject(const Ctx& ctx, const Client& client, GetProjectOptions o);
Result<vandrel::List<vandrel::ProjectMember>> ListProjectMembers(const Ctx& ctx, const Client& client,
                                                                 GetProjectOptions o);
Result<ResponseStatus> RemoveProjectMember(const Ctx& ctx, const Client& client, ProjectMemberOptions o);
Result<vandrel::ProjectSshKeyResponse> CreateProjectSshKey(const Ctx& ctx, const Client& client, ProjectKeyOptions o);
Result<vandrel::ProjectSshKeyResponse> GetProjectSshKey(const Ctx& ctx, const Client& client, ProjectKeyOptions o);
Result<ResponseStatus> SetProjectPat(const Ctx& ctx, const Client& client, SetProjectPatOptions o);

// Fails with "project "<name>" already exists" unless a read of the project answers 404; sends
// `display_name` only when given and never `status`.
Result<vandrel::Project> CreateProject(const Ctx& ctx, const Client& client, SaveProjectOptions o);
// Keeps the current repository URL and display name where the options give none. A read that
// gives no project writes nothing.
Result<vandrel::Project> UpdateProject(const Ctx& ctx, const Client& client, SaveProjectOptions o);
// Writes the archived project back as "active".
Result<vandrel::Project> RestoreProject(const Ctx& ctx, const Client& client, GetProjectOptions o);
// Sets the roles "admin", and "owner" too with `Owner`.
Result<ResponseStatus> AddProjectMember(const Ctx& ctx, const Client& client, ProjectMemberOptions o);

}  // namespace operations
