#pragma once
// "vandrel create ssh": generate a project's SSH key pair.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::create {

struct SshOptions {
  std::string project;  // -p/--project
};

vandrel::Error runCreateSsh(Env& env, const SshOptions& options);

void AddSsh(cli::Command& group);

}  // namespace commands::create
