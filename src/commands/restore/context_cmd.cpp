/*
 * Defines the restore command group and the call that sets it up.
 */
#include "commands/restore/context_cmd.hpp"

#include "commands/group.hpp"

namespace restore {

cli::Command Context{commands::GroupInfo("restore", "Restore archived resources or from backups")};

void Init() { commands::InitGroup(Context); }

}  // namespace restore
