#pragma once
// The status words the waits and classifications look for. The platform's letter case varies, so
// a status is lowered before it is looked up. Made on first use and only read afterwards, so
// several tasks may share them without a lock.

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace operations {

class StatusSet {
 public:
  StatusSet(std::initializer_list<std::string_view> statuses);
  explicit StatusSet(const std::vector<std::string>& statuses);
  bool Empty() const { return statuses_.empty(); }
  // Whether `status`, in any letter case, is in the set.
  bool Contains(std::string_view status) const;

 private:
  std::set<std::string, std::less<>> statuses_;
};

// "pending", "queued", "running", "building": the build has not ended.
const StatusSet& inProgressBuildStatuses();
// "failed", "crashloop".
const StatusSet& failedComponentStatuses();
// "pending", "starting", "stopping", "rolling", "deploying": the component has not settled.
const StatusSet& transitionalComponentStatuses();

}  // namespace operations
