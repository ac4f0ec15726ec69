#pragma once
// "vandrel list access-key": the signed-in user's access keys, in the order the platform keeps them.

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::list {

struct AccessKeyOptions {};

vandrel::Error runListAccessKey(Env& env, const AccessKeyOptions& options);

void AddAccessKey(cli::Command& group);

}  // namespace commands::list
