/*
 * Defines the "add" command group and its start-up step.
 */
#include "commands/add/context_cmd.hpp"

#include "commands/group.hpp"

namespace add {

cli::Command Context{commands::GroupInfo("add", "Add resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace add
