/*
 * Defines the "set" command group, which Init() sets up.
 */
#include "commands/set/context_cmd.hpp"

#include "commands/group.hpp"

namespace set {

cli::Command Context{commands::GroupInfo("set", "Set resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace set
