/*
 * Defines the push command group and the function that passes it to InitGroup.
 */
#include "commands/push/context_cmd.hpp"

#include "commands/group.hpp"

namespace push {

cli::Command Context{commands::GroupInfo("push", "Push/publish new resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace push
