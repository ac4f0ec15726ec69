#pragma once
// The API session: one REST client on the store's active endpoint, made on first use with the
// "Authorization" value of that moment and kept for the life of its owner, and the HTTP client of
// the requests outside the REST catalogue (the option requests, `rest`). The process's
// environment owns the process's one session; a test makes its own on a store of its own.

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "utils/settings/config_store.hpp"
#include "vandrel/client.hpp"
#include "vandrel/http.hpp"
#include "base/error.hpp"

namespace api {

class Session {
 public:
  Session(utils::ConfigStore& store, std::shared_ptr<vandrel::HttpClient> http)
      : store_(store), http_(std::move(http)) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Safe from several threads: every call takes the lock, and the first one builds the client.
  std::shared_ptr<vandrel::APIClient> Client();

  // Runs `call` on the client while no renewal of the credentials is under way, so that no
  // request goes out with half-changed credentials.
  template <class Call>
  auto WithClient(Call call) {
    std::shared_ptr<vandrel::APIClient> client = Client();
    std::shared_lock<std::shared_mutex> reading(renewing_);
    return call(*client);
  }

  // Runs `login` while every WithClient call waits, then gives the client the store's
  // "Authorization" value; a failed login leaves the credentials as they were.
  vandrel::Error Renew(const std::function<vandrel::Error()>& login);

  utils::ConfigStore& Store() const { return store_; }
  const vandrel::HttpClient& Http() const { return *http_; }

 private:
  utils::ConfigStore& store_;
  std::shared_ptr<vandrel::HttpClient> http_;
  std::mutex making_;
  std::shared_mutex renewing_;
  std::shared_ptr<vandrel::APIClient> client_;  // written once, under making_
};

// The process's session on the process's configuration store and the shared HTTP client.
Session& ProcessSession();

// The process's session's client, for code that runs outside a command handler (the middleware,
// completion).
std::shared_ptr<vandrel::APIClient> API();

}  // namespace api
