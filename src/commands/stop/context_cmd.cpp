/*
 * Holds the `stop` parent command; Init hands it to InitGroup.
 */
#include "commands/stop/context_cmd.hpp"

#include "commands/group.hpp"

namespace stop {

cli::Command Context{commands::GroupInfo("stop", "Stop resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace stop
