#pragma once
// "vandrel login": the device login against --endpoint or the active configuration's endpoint,
// whatever session is stored.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::root {

struct LoginOptions {
  std::string endpoint;  // --endpoint
};

vandrel::Error runLogin(Env& env, const LoginOptions& options);

// Registers the command's flag and adds it to `root`.
void AddLogin(cli::Command& root);

}  // namespace commands::root
