#pragma once
// "vandrel list member": a project's members by user name, each with its roles.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct MemberOptions {
  std::string project;  // -p/--project
};

vandrel::Error runListMember(Env& env, const MemberOptions& options);

void AddMember(cli::Command& group);

}  // namespace commands::list
