/*
 * Records each request, then answers it with the handler found for its method and path. Upgrades
 * to a path that streams_ serves go into the same list and are then run by streams_. mu_ guards
 * the routes and the list but is released before a handler or a session runs, so a handler may
 * itself add routes or streams.
 */
#include "fake_platform.hpp"

#include <stdexcept>

namespace support {

FakePlatform::FakePlatform() : server_([this](const RecordedRequest& r) { return Respond(r); }) {
  server_.OnUpgrade([this](const RecordedRequest& r, Upgrade& upgrade) {
    if (!streams_.Serves(r.path)) return false;
    {
      // The lock ends with this block because Take returns only when the session is over.
      std::lock_guard<std::mutex> lock(mu_);
      requests_.push_back(r);
    }
    return streams_.Take(r, upgrade);
  });
}

std::string FakePlatform::Address() const {
  return std::string(server_.Tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port());
}

void FakePlatform::Script(const std::string& method, const std::string& path, Answer answer) {
  Handle(method, path, [answer](const RecordedRequest&) { return answer; });
}

void FakePlatform::Handle(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  routes_[{method, path}] = std::move(handler);
}

void FakePlatform::Otherwise(Handler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  otherwise_ = std::move(handler);
}

// Streams registered through Streams() stay, and the server keeps running.
void FakePlatform::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  routes_.clear();
  otherwise_ = nullptr;
  requests_.clear();
}

std::vector<RecordedRequest> FakePlatform::Requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_;
}

RecordedRequest FakePlatform::Last() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (requests_.empty()) throw std::logic_error("the fake platform has seen no request");
  return requests_.back();
}

Answer FakePlatform::Respond(const RecordedRequest& request) {
  // A copy, so the handler can run without the lock even if its route is replaced meanwhile.
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(mu_);
    requests_.push_back(request);
    auto it = routes_.find({request.method, request.path});
    // Without a route this may be an empty function, which the check below turns into a 404.
    handler = it != routes_.end() ? it->second : otherwise_;
  }
  if (!handler) return Answer{404, {}, "", std::chrono::milliseconds(0), ""};
  return handler(request);
}

}  // namespace support
