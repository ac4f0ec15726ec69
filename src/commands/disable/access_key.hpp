#pragma once
// "vandrel disable access-key": switches one of the signed-in user's access keys off.

#include "cli/command.hpp"
#include "commands/access_key_switch.hpp"

namespace commands::disable {

vandrel::Error runDisableAccessKey(Env& env, const AccessKeyOptions& options);

void AddAccessKey(cli::Command& group);

}  // namespace commands::disable
