/*
 * Defines the "delete" command group and the step that initialises it.
 */
#include "commands/delete/context_cmd.hpp"

#include "commands/group.hpp"

namespace deletecmd {

cli::Command Context{commands::GroupInfo("delete", "Delete a resource")};

void Init() { commands::InitGroup(Context); }

}  // namespace deletecmd
