// The user-agent transport and the time limit that covers the body.

#include <gtest/gtest.h>

#include "support/fake_platform.hpp"
#include "support/stalling_server.hpp"
#include "api/http_client.hpp"

namespace {

using namespace std::chrono_literals;

// Sends real requests to local test servers and checks what the client adds to them and when it
// gives up. The first test runs one request per header case and reads back what the server
// received; the second lets a response body stall and times the call.
TEST(CustomHttpTransport, DefaultHeadersOnlyWhereTheRequestHasNone) {
  support::FakePlatform platform;
  platform.Script("GET", "/x", support::Answer{200, {}, "ok", {}, ""});
  platform.Start();
  struct Case {
    const char* name;
    vandrel::Headers headers;
    std::string expected;
  } cases[] = {
      {"own user agent kept", {{"User-Agent", "mine/1"}}, "mine/1"},
      {"empty user agent gets the default", {{"User-Agent", ""}}, "Vandrel-CLI/test-version"},
      {"none gets the default", {}, "Vandrel-CLI/test-version"},
  };
  for (const Case& c : cases) {
    vandrel::HttpRequest request{"GET", platform.Address() + "/x", c.headers, "", {}};
    // Do must add the default to what it sends, not to the caller's request; this copy is what the
    // request is compared with afterwards.
    vandrel::HttpRequest before = request;
    vandrel::Result<vandrel::HttpResponse> r = api::DefaultHttpClient()->Do(request, vandrel::Context());
    ASSERT_FALSE(r.err) << r.err.Message();
    EXPECT_EQ(platform.Last().HeaderValues("User-Agent"), std::vector<std::string>{c.expected}) << c.name;
    EXPECT_EQ(request.headers.size(), before.headers.size()) << c.name;
    if (!before.headers.empty()) {
      EXPECT_EQ(request.headers[0].value, before.headers[0].value) << c.name;
    }
  }
}

TEST(CustomHttpTransport, TimeLimitCoversAStalledBody) {
  support::StallingServer server;
  auto client = api::NewHttpClient({api::WithTimeout(1s)});
  vandrel::HttpRequest request{"GET", server.Address() + "/cli/latest-version", {}, "", {}};
  auto start = std::chrono::steady_clock::now();
  vandrel::Result<vandrel::HttpResponse> r = client->Do(request, vandrel::Context());
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(r.err);
  EXPECT_TRUE(r.err.Is(vandrel::ErrDeadlineExceeded())) << r.err.Message();
  // With a limit of 1 s, the lower bound shows that the limit ended the call and not an early
  // failure; the upper bound leaves 2 s for a slow machine.
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 3s);
}

}  // namespace
