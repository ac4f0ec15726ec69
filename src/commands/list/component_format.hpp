#pragma once
// The cells of the component table: a component's coloured status, its health lines (instance
// counts, or its schedule) and its ingress lines, laid out as one block of rows per component.

#include <string>
#include <vector>

#include "message/table.hpp"
#include "vandrel/model_deployed_component.hpp"
#include "vandrel/model_deployed_component_status.hpp"

namespace commands::list {

using Row = std::vector<message::Cell>;
using Lines = std::vector<message::Cell>;

// "deployed" green, "failed" red, anything else yellow.
message::Cell formatStatus(vandrel::DeployedComponent component);

// A scheduled job: its schedule, last and next run. Otherwise the instances counted as running,
// pending and other ("2 instances are running"), or "No instances".
Lines formatHealth(vandrel::DeployedComponentStatus status);

// "<url or host[:port]> (ready|not ready)" per ingress that has an address, in received order.
Lines formatIngress(vandrel::DeployedComponentStatus status);

// Appends a component's block to `rows`: at least two rows, the name then the status down the
// first column, health and ingress lines side by side.
void appendComponentBlock(std::vector<Row>& rows, const std::string& name, const message::Cell& status,
                          const Lines& health, const Lines& ingress);

}  // namespace commands::list
