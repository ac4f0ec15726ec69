/*
 * Holds the notifications group command, which Init passes to the shared group set-up.
 */
#include "commands/notifications/context_cmd.hpp"

#include "commands/group.hpp"

namespace notifications {

cli::Command Context{commands::GroupInfo("notifications", "Retrieve notifications for resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace notifications
