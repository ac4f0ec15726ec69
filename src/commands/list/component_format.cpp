/*
 * Turns a deployed component and its status into table cells, without requests or printing. Health
 * comes either from the schedule or from counting instances, and ingresses become one line per
 * address. Both are lists of any length, which appendComponentBlock pads with blanks to a common
 * height next to the name and status.
 */
#include "commands/list/component_format.hpp"

#include <algorithm>

#include "commands/cells.hpp"
#include "utils/formats/time.hpp"

namespace commands::list {

namespace {

// "1 instance is running", "2 instances are running".
std::string counted(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

Lines scheduleLines(const vandrel::DeployedComponentStatus& status) {
  const vandrel::DeployedSchedulingStatus& schedule = status.GetScheduled();
  message::Cell first = "scheduled: " + schedule.GetConfig();
  if (schedule.GetSuspended()) first += " (" + Yellow("suspended") + ")";
  Lines lines{first};
  if (auto lastRun = schedule.GetLastRunOk()) {
    std::string line = "last run: " + utils::FormatTimeStamp(*lastRun);
    const auto& instances = status.GetInstances();
    // The status in parentheses is that of the first instance received. Without instances the line
    // ends after the time.
    if (!instances.empty()) line += " (" + instances.front().GetStatus() + ")";
    lines.push_back(line);
  }
  if (auto nextRun = schedule.GetNextRunOk()) lines.push_back("next run: " + utils::FormatTimeStamp(*nextRun));
  return lines;
}

}  // namespace

message::Cell formatStatus(vandrel::DeployedComponent component) {
  const std::string& status = component.GetStatus();
  if (status == "failed") return Red(status);
  if (status == "deployed") return Green(status);
  return Yellow(status);
}

Lines formatHealth(vandrel::DeployedComponentStatus status) {
  // A schedule takes precedence: the instances of a scheduled job are not counted, even when there
  // are some.
  if (status.HasScheduled()) return scheduleLines(status);
  const auto& instances = status.GetInstances();
  if (instances.empty()) return {"No instances"};
  int running = 0, pending = 0, other = 0;
  for (const vandrel::DeployedInstance& instance : instances) {
    const std::string& s = instance.GetStatus();
    // The nested conditional picks one of three counters as an lvalue and the increment hits that
    // one. The statuses running, failed, running give "2 instances are running" and "1 other
    // instance".
    ++(s == "running" ? running : s == "pending" ? pending : other);
  }
  Lines lines;
  if (running > 0) lines.push_back(counted(running, "instance is running", "instances are running"));
  if (pending > 0) lines.push_back(counted(pending, "instance is pending", "instances are pending"));
  if (other > 0) lines.push_back(counted(other, "other instance", "other instances"));
  return lines;
}

Lines formatIngress(vandrel::DeployedComponentStatus status) {
  Lines lines;
  for (const vandrel::DeployedIngress& ingress : status.GetIngresses()) {
    std::string address = ingress.GetUrl();
    // The host only stands in for a missing URL, and a port of 0 counts as none: host "shop" with
    // port 8080 gives "shop:8080", with port 0 just "shop".
    if (address.empty() && !ingress.GetHost().empty()) {
      address = ingress.GetHost();
      if (ingress.GetPort() != 0) address += ":" + std::to_string(ingress.GetPort());
    }
    if (address.empty()) continue;
    lines.push_back(address + " (" + (ingress.GetReady() ? Green("ready") : Yellow("not ready")) +
                    ")");
  }
  return lines;
}

void appendComponentBlock(std::vector<Row>& rows, const std::string& name, const message::Cell& status,
                          const Lines& health, const Lines& ingress) {
  // One health line and three ingress lines give three rows: name, status, then a blank first
  // cell. The minimum of two keeps the status visible when both lists are empty.
  size_t height = std::max<size_t>({2, health.size(), ingress.size()});
  for (size_t i = 0; i < height; ++i) {
    rows.push_back({i == 0 ? name : i == 1 ? status : "", i < health.size() ? health[i] : "",
                    i < ingress.size() ? ingress[i] : ""});
  }
}

}  // namespace commands::list
