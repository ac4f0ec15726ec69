/*
 * Holds the `start` parent command; Init hands it to InitGroup.
 */
#include "commands/start/context_cmd.hpp"

#include "commands/group.hpp"

namespace start {

cli::Command Context{commands::GroupInfo("start", "Start resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace start
