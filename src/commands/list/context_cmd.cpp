/*
 * Holds the list command group and the flag variables declared for its subcommands; Init sets up
 * the group before the component and stage steps.
 */
#include "commands/list/context_cmd.hpp"

#include "commands/group.hpp"
#include "commands/list/module.hpp"

namespace list {

cli::Command Context{commands::GroupInfo("list", "List/get existing resources")};

std::string project;
std::string stage;
bool archived = false;

void Init() {
  commands::InitGroup(Context);
  initComponent();
  initStage();
}

}  // namespace list
