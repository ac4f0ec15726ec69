#pragma once
// The fake platform behind the process's API session, for unit tests of code that calls through
// it: the session keeps the endpoint it was made with, so a test program has one platform,
// started on first use and stopped at exit.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "fake_platform.hpp"
#include "utils/settings/config_store.hpp"

namespace support {

// The active configuration points at it, with the stored token "Bearer stored".
inline FakePlatform& SessionPlatform() {
  static std::unique_ptr<FakePlatform> platform = [] {
    auto p = std::make_unique<FakePlatform>();
    p->Start();
    utils::Config().Set("active_config", "default");
    utils::Config().Set("configs.default.endpoint", p->Address() + "/v1");
    utils::Config().Set("token.token_type", "Bearer");
    utils::Config().Set("token.access_token", "stored");
    return p;
  }();
  return *platform;
}

// The requests the session platform received while `run` ran.
inline std::vector<RecordedRequest> RequestsDuring(const std::function<void()>& run) {
  std::size_t before = SessionPlatform().Requests().size();
  run();
  auto all = SessionPlatform().Requests();
  return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
}

}  // namespace support
