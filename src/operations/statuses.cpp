#include "operations/statuses.hpp"

#include <algorithm>

namespace operations {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

StatusSet::StatusSet(std::initializer_list<std::string_view> statuses) {
  for (std::string_view status : statuses) statuses_.insert(Lower(status));
}

StatusSet::StatusSet(const std::vector<std::string>& statuses) {
  for (const std::string& status : statuses) statuses_.insert(Lower(status));
}

bool StatusSet::Contains(std::string_view status) const { return statuses_.contains(Lower(status)); }

const StatusSet& inProgressBuildStatuses() {
  static const StatusSet set{"pending", "queued", "running", "building"};
  return set;
}

const StatusSet& failedComponentStatuses() {
  static const StatusSet set{"failed", "crashloop"};
  return set;
}

const StatusSet& transitionalComponentStatuses() {
  static const StatusSet set{"pending", "starting", "stopping", "rolling", "deploying"};
  return set;
}

}  // namespace operations
