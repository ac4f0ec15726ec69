#pragma once
// "vandrel remove member <member>": remove member from project.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::remove {

struct MemberOptions {
  std::string project, member;
};

vandrel::Error runRemoveMember(Env& env, const MemberOptions& options);

// Registers the command's flags and adds it to the group.
void AddMember(cli::Command& group);

}  // namespace commands::remove
