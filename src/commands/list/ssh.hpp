#pragma once
// "vandrel list ssh": the public half of a project's SSH key pair.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::list {

struct SshOptions {
  std::string project;  // -p/--project
};

vandrel::Error runListSsh(Env& env, const SshOptions& options);

// Registers the command's flags and adds it to the group.
void AddSsh(cli::Command& group);

}  // namespace commands::list
