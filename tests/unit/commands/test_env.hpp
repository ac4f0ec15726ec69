#pragma once
// A command environment of a test's own: a configuration store that points at a fake platform of
// its own, a session on that store with an HTTP client of its own, the captured message output and
// a context on a fake clock, which stands still but for the handler's waits. Handlers run in-process.

#include <memory>
#include <string>

#include "api/http_client.hpp"
#include "api/session.hpp"
#include "commands/handler.hpp"
#include "message/output.hpp"
#include "support/capture_output.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_env.hpp"
#include "support/fake_platform.hpp"
#include "utils/settings/config_store.hpp"

namespace testing_support {

class TestEnv {
 public:
  // The fixed time of the clock: 2026-01-02T00:00:00Z.
  static constexpr std::int64_t kNow = 1767312000;

  TestEnv() {
    platform.Start();
    store.Set("active_config", "default");
    store.Set("configs.default.endpoint", platform.Address() + "/v1");
    store.Set("token.token_type", "Bearer");
    store.Set("token.access_token", "t0");
    message::SetColor(false);
  }

  support::FakePlatform platform;
  utils::ConfigStore store{support::FakeEnv({})};
  api::Session session{store, api::NewHttpClient()};
  CapturedOutput printed;
  int helpShown = 0;
  std::shared_ptr<support::FakeClock> clock = std::make_shared<support::FakeClock>(vandrel::Timestamp::FromUnix(kNow));
  commands::Env env{store, session, utils::WithClock(vandrel::Context(), clock), "table", "", [this] { ++helpShown; }};
};

}  // namespace testing_support
