/*
 * Builds the "remove" group, which Init passes to the shared set-up.
 */
#include "commands/remove/context_cmd.hpp"

#include "commands/group.hpp"

namespace removecmd {

cli::Command Context{commands::GroupInfo("remove", "Remove resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace removecmd
