#pragma once
// What "add member" and "remove member" share: the user named on the command line, resolved
// before any member request, and the read of the project's members.

#include <string>

#include "commands/handler.hpp"
#include "vandrel/api_pipeline.hpp"
#include "vandrel/model_user.hpp"

namespace commands {

// The user for `member` (a uid, or the "<name> - uid:<uid>" form of completion), or the
// failure "Please provide a valid member: <error>".
vandrel::Error ResolveMember(Env& env, const std::string& member, vandrel::User& user);

vandrel::ApiResult<std::optional<vandrel::List<vandrel::ProjectMember>>> ReadMembers(Env& env,
                                                                                     const std::string& project);

bool IsMember(const vandrel::List<vandrel::ProjectMember>& members, const vandrel::User& user);

// The warning `text`, then the end of the run with status 1.
vandrel::Error WarnAndFail(const std::string& text);

}  // namespace commands
