/*
 * Defines the "disable" command group and the step that initialises it.
 */
#include "commands/disable/context_cmd.hpp"

#include "commands/group.hpp"

namespace disable {

cli::Command Context{commands::GroupInfo("disable", "Disable resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace disable
