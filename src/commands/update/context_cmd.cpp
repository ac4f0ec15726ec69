/*
 * Holds the `update` parent command; Init hands it to InitGroup.
 */
#include "commands/update/context_cmd.hpp"

#include "commands/group.hpp"

namespace update {

cli::Command Context{commands::GroupInfo("update", "Update resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace update
