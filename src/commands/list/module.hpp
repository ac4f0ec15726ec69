#pragma once
// What the subcommands of "list" share: the variables their flags are bound to (one per meaning,
// whatever the flag is called in each subcommand) and their start-up steps, run by Init in file
// order.

#include <string>

namespace list {

extern std::string project;  // -p/--project
extern std::string stage;    // -s/--stage
extern bool archived;        // --archived

void initComponent();
void initStage();

}  // namespace list
