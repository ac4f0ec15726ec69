#pragma once
// "vandrel create ssh": generate a project's SSH key pair.

#include <string>

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::create {

struct SshOptions {
  std::string project;  // -p/--project
};

vandrel::Error runCreateSsh(Env& env, const SshOptions& options);

// Registers the command's flags and adds it to the group.
void AddSsh(cli::Command& group);

}  // namespace commands::create
