#pragma once
// "vandrel enable access-key": switches one of the signed-in user's access keys on.

#include "cli/command.hpp"
#include "commands/access_key_switch.hpp"

namespace commands::enable {

vandrel::Error runEnableAccessKey(Env& env, const AccessKeyOptions& options);

void AddAccessKey(cli::Command& group);

}  // namespace commands::enable
