#pragma once
// "vandrel create access-key": create access-keys.

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::create {

struct AccessKeyOptions {};

vandrel::Error runCreateAccessKey(Env& env, const AccessKeyOptions& options);

void AddAccessKey(cli::Command& group);

}  // namespace commands::create
