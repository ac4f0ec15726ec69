#include "commands/list/context_cmd.hpp"

#include "commands/group.hpp"

namespace list {

cli::Command Context{commands::GroupInfo("list", "List/get existing resources")};

void Init() { commands::InitGroup(Context); }

}  // namespace list
