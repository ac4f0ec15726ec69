/*
 * Defines the "enable" command group and the step that initialises it.
 */
#include "commands/enable/context_cmd.hpp"

#include "commands/group.hpp"

namespace enable {

cli::Command Context{commands::GroupInfo("enable", "Enable resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace enable
