/*
 * Holds the "create" group command and hands it to the shared group setup.
 */
#include "commands/create/context_cmd.hpp"

#include "commands/group.hpp"

namespace create {

cli::Command Context{commands::GroupInfo("create", "Create new resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace create
