#pragma once
// "vandrel add member <member>": add member to project.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::add {

struct MemberOptions {
  std::string project, member;
  std::string role;  // "member", "owner" or empty
};

vandrel::Error runAddMember(Env& env, const MemberOptions& options);

void AddMember(cli::Command& group);

}  // namespace commands::add
