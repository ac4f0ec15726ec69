/*
 * Defines the resume command group and the call that sets it up.
 */
#include "commands/resume/context_cmd.hpp"

#include "commands/group.hpp"

namespace resume {

cli::Command Context{commands::GroupInfo("resume", "Resume resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace resume
