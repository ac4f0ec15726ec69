// The MCP server driven by the official TypeScript SDK client (tests/mcp-client), on the fake
// platform.

#include <gtest/gtest.h>

#include <atomic>

#include "sdk_client.hpp"

namespace {

using namespace std::chrono_literals;

TEST(McpSdkClient, InitializesListsCallsCancelsAndCloses) {
  support::FakePlatform fake;
  std::atomic<int> asked{0};
  fake.Handle("GET", "/v1/users/_", [&](const support::RecordedRequest&) {
    int n = ++asked;
    if (n == 2) return support::Answer::Json(401, R"({"messages":[{"type":"error","message":"access key rejected"}]})");
    support::Answer answer = support::Answer::Json(200, R"({"uid":"u1","name":"N","email":"e@x"})");
    if (n == 3) answer.delay = 20s;  // the call the client cancels
    return answer;
  });
  fake.Start();

  blackbox::RunSdkClient("client_test.mjs", fake);
  EXPECT_EQ(asked, 4);
}

}  // namespace
