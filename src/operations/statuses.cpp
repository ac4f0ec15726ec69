/*
 * Keeps status words in lowered form and lowers each word asked about, so "Running" matches
 * "running". The shared sets are function-local statics, which C++ initializes once even under
 * concurrent first calls.
 */
#include "operations/statuses.hpp"

#include "base/text.hpp"

namespace operations {

StatusSet::StatusSet(std::initializer_list<std::string_view> statuses) {
  for (std::string_view status : statuses) statuses_.insert(vandrel::Lower(status));
}

// Duplicates that differ only in case collapse into one entry; an empty string is kept as an
// entry.
StatusSet::StatusSet(const std::vector<std::string>& statuses) {
  for (const std::string& status : statuses) statuses_.insert(vandrel::Lower(status));
}

bool StatusSet::Contains(std::string_view status) const { return statuses_.contains(vandrel::Lower(status)); }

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
