/*
 * Holds the logs group command, which Init passes to the shared group set-up.
 */
#include "commands/logs/context_cmd.hpp"

#include "commands/group.hpp"

namespace logs {

cli::Command Context{commands::GroupInfo("logs", "Retrieve logs for resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace logs
