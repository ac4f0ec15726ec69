/*
 * Builds the "restart" group, which Init passes to the shared set-up.
 */
#include "commands/restart/context_cmd.hpp"

#include "commands/group.hpp"

namespace restart {

cli::Command Context{commands::GroupInfo("restart", "Restart resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace restart
