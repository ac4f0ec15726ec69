/*
 * Holds the `suspend` parent command; Init hands it to InitGroup.
 */
#include "commands/suspend/context_cmd.hpp"

#include "commands/group.hpp"

namespace suspend {

cli::Command Context{commands::GroupInfo("suspend", "Suspend resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace suspend
