/*
 * Resolves a user, reads a project's members and compares the two for the member commands. The uid
 * that ResolveMember puts in the user is what IsMember looks for in the list from ReadMembers.
 */
#include "commands/members.hpp"

#include <algorithm>

#include "message/printers.hpp"
#include "user/resolve.hpp"
#include "utils/check.hpp"

namespace commands {

vandrel::Error ResolveMember(Env& env, const std::string& member, vandrel::User& user) {
  auto [found, err] =
      env.session.WithClient([&](vandrel::APIClient& client) { return user::ResolveUser(client, member); });
  // Returns before user is assigned, so a failed lookup leaves the caller's record as it was.
  if (err) return utils::NewFatalError("Please provide a valid member", err);
  user = std::move(found);
  return {};
}

vandrel::ApiResult<std::optional<vandrel::List<vandrel::ProjectMember>>> ReadMembers(Env& env,
                                                                                     const std::string& project) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectMembersGet(env.ctx, project).Execute();
  });
}

bool IsMember(const vandrel::List<vandrel::ProjectMember>& members, const vandrel::User& user) {
  // Only uids are compared; an empty list gives false.
  return std::any_of(members.begin(), members.end(),
                     [&](const vandrel::ProjectMember& m) { return m.GetUser() == user.GetUid(); });
}

vandrel::Error WarnAndFail(const std::string& text) {
  message::Warning(text);
  // The text is already printed as a warning, so the error carries it wrapped as reported.
  return vandrel::MakeError<utils::Reported>(vandrel::NewError(text));
}

}  // namespace commands
