#pragma once
// The black-box fixture of the logs commands and notifications: pages the fake platform makes
// from each request's query, and the queries and arrival times of the requests it saw.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "change_fixture.hpp"
#include "vandrel/query.hpp"
#include "vandrel/timestamp.hpp"

namespace blackbox {

struct PageRequest {
  vandrel::QueryValues query;
  std::chrono::steady_clock::time_point at;

  std::string Value(const std::string& key) const {
    auto it = query.find(key);
    return it == query.end() || it->second.empty() ? "<absent>" : it->second.front();
  }
};

class FeedCommands : public ChangeCommands {
 protected:
  // Answers GET `path` (below "/v1") with the JSON body `page` makes of the request's query.
  void Pages(const std::string& path, std::function<std::string(const PageRequest&)> page) {
    platform.Handle("GET", "/v1" + path, [this, page](const support::RecordedRequest& request) {
      std::size_t q = request.target.find('?');
      PageRequest seen{vandrel::ParseQuery(q == std::string::npos ? "" : request.target.substr(q + 1)),
                       std::chrono::steady_clock::now()};
      {
        std::lock_guard<std::mutex> lock(mu_);
        seen_.push_back(seen);
      }
      return support::Answer::Json(200, page(seen));
    });
  }
  std::vector<PageRequest> Seen() {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
  }
  // Waits until the fake has seen `count` requests (10 s at most).
  bool WaitForRequests(std::size_t count) {
    for (int i = 0; i < 1000; ++i) {
      if (Seen().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  support::ChildProcess Start(std::vector<std::string> args) {
    args.insert(args.begin(), {"--access-key", "k:s"});
    return program.Start(std::move(args));
  }

 private:
  std::mutex mu_;
  std::vector<PageRequest> seen_;
};

// `count` entries of the JSON `entry` with "N" replaced by its index from `first`.
inline std::string Entries(int first, int count, const std::string& entry) {
  std::string list = "[";
  for (int i = first; i < first + count; ++i) {
    std::string one = entry;
    for (std::size_t at = one.find("N"); at != std::string::npos; at = one.find("N", at + 1)) {
      one.replace(at, 1, std::to_string(i));
    }
    list += (i == first ? "" : ",") + one;
  }
  return list + "]";
}

}  // namespace blackbox
