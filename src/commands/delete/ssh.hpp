#pragma once
// "vandrel delete ssh": delete a project's SSH key pair.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::del {

struct SshOptions {
  std::string project;  // -p/--project
};

vandrel::Error runDeleteSsh(Env& env, const SshOptions& options);

void AddSsh(cli::Command& group);

}  // namespace commands::del
