#pragma once
// Users by id, each fetched from the platform once per process. An id may come in its display
// form "<name> - uid:<id>", as completion offers it.

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "vandrel/client.hpp"
#include "base/error.hpp"
#include "vandrel/model_user.hpp"

namespace user {

// Id -> user, never expiring. A failed lookup is kept as an empty user, so that an unknown id
// costs one request per process however often it is asked for.
class Cache {
 public:
  // The lookup and the store are one step under the lock, so that two tasks asking for the same
  // id make one request.
  vandrel::User Get(const vandrel::APIClient& client, const std::string& uid);

 private:
  std::mutex mu_;
  std::map<std::string, vandrel::User> users_;
};

// The user for `uid` from `cache`, or the error "user not found". A text holding " - uid:" is
// looked up by the first UUID in it; without one, as it stands.
std::pair<vandrel::User, vandrel::Error> ResolveUserIn(Cache& cache, const vandrel::APIClient& client,
                                                       const std::string& uid);

// The same through the process's cache.
std::pair<vandrel::User, vandrel::Error> ResolveUser(const vandrel::APIClient& client, const std::string& uid);

}  // namespace user
