#pragma once
// "vandrel list ssh": the public half of a project's SSH key pair.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct SshOptions {
  std::string project;  // -p/--project
};

vandrel::Error runListSsh(Env& env, const SshOptions& options);

void AddSsh(cli::Command& group);

}  // namespace commands::list
