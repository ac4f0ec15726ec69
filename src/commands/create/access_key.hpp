#pragma once
// "vandrel create access-key": create access-keys.

#include "cli/command.hpp"
#include "commands/env.hpp"

namespace commands::create {

struct AccessKeyOptions {};

vandrel::Error runCreateAccessKey(Env& env, const AccessKeyOptions& options);

// Registers the command's flags and adds it to the group.
void AddAccessKey(cli::Command& group);

}  // namespace commands::create
