/*
 * Holds the "validate" command group as a global that Init passes to InitGroup.
 */
#include "commands/validate/context_cmd.hpp"

#include "commands/group.hpp"

namespace validate {

cli::Command Context{commands::GroupInfo("validate", "Validate resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace validate
