// The MCP server driven by the official TypeScript SDK client (tests/mcp-client), on the fake
// platform.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "support/fake_platform.hpp"
#include "support/process_runner.hpp"

namespace {

using namespace std::chrono_literals;

TEST(McpSdkClient, InitializesListsCallsCancelsAndCloses) {
  ASSERT_TRUE(std::filesystem::exists(MCP_CLIENT_DIR "/node_modules/@modelcontextprotocol/sdk"))
      << "the SDK is not installed: run scripts/setup (npm ci in tests/mcp-client)";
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

  support::RunOptions options;
  options.args = {"node", MCP_CLIENT_DIR "/client_test.mjs"};
  options.env = {{"MCP_SERVER_ARGV", std::string("[\"") + VANDREL_BINARY + R"(","mcp","serve"])"},
                 {"VANDREL_ACCESS_KEY", "k:s"},
                 {"CONFIGS.DEFAULT.ENDPOINT", fake.Address() + "/v1"}};
  options.timeout = 90s;
  support::RunResult run = support::RunProcess("/usr/bin/env", options);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("ok - close the client"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(asked, 4);
}

}  // namespace
