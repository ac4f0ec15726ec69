/*
 * Holds the "use" command group, which Init passes to InitGroup.
 */
#include "commands/use/context_cmd.hpp"

#include "commands/group.hpp"

namespace use {

cli::Command Context{commands::GroupInfo("use", "Use resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace use
