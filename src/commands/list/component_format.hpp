#pragma once
// The cells of the component table: a component's coloured status, its health lines (instance
// counts, or its schedule) and its ingress lines, laid out as one block of rows per component.

#include <string>
#include <vector>

#include "vandrel/model_deployed_component.hpp"
#include "vandrel/model_deployed_component_status.hpp"

namespace commands::list {

using Row = std::vector<std::string>;

// "deployed" green, "failed" red, anything else yellow.
std::string formatStatus(vandrel::DeployedComponent component);

// A scheduled job: its schedule, last and next run. Otherwise the instances counted as running,
// pending and other ("2 instances are running"), or "No instances".
std::vector<std::string> formatHealth(vandrel::DeployedComponentStatus status);

// "<url or host[:port]> (ready|not ready)" per ingress that has an address, in received order.
std::vector<std::string> formatIngress(vandrel::DeployedComponentStatus status);

// Appends a component's block to `rows`: at least two rows, the name then the status down the
// first column, health and ingress lines side by side.
void appendComponentBlock(std::vector<Row>& rows, const std::string& name, const std::string& status,
                          const std::vector<std::string>& health, const std::vector<std::string>& ingress);

}  // namespace commands::list
