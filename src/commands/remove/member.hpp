#pragma once
// "vandrel remove member <member>": remove member from project.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::remove {

struct MemberOptions {
  std::string project, member;
};

vandrel::Error runRemoveMember(Env& env, const MemberOptions& options);

void AddMember(cli::Command& group);

}  // namespace commands::remove
