#pragma once
// Runs one script of tests/mcp-client, whose official SDK client starts `vandrel mcp serve` with an
// access key on the given fake platform (MCP_TEST_ENDPOINT names its API endpoint to the script); the script prints "ok - <step>" per step and fails on the first miss.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "support/fake_platform.hpp"
#include "support/process_runner.hpp"
#include "vandrel/json_writer.hpp"

namespace blackbox {

// Answers GET /test/requests with the requests the fake received since the previous ask, as
// [{"method","target","body"}], so that a script can check what each call sent.
inline void ServeReceivedRequests(support::FakePlatform& fake) {
  auto told = std::make_shared<std::pair<std::mutex, std::size_t>>();
  fake.Handle("GET", "/test/requests", [&fake, told](const support::RecordedRequest&) {
    std::lock_guard lock(told->first);
    nlohmann::json list = nlohmann::json::array();
    std::vector<support::RecordedRequest> all = fake.Requests();
    for (; told->second < all.size(); ++told->second) {
      const support::RecordedRequest& request = all[told->second];
      if (request.path == "/test/requests") continue;
      list.push_back({{"method", request.method}, {"target", request.target}, {"body", request.body}});
    }
    return support::Answer::Json(200, vandrel::WriteJson(list).text);
  });
}

inline support::RunResult RunSdkClient(const std::string& script, const support::FakePlatform& fake) {
  using namespace std::chrono_literals;
  EXPECT_TRUE(std::filesystem::exists(MCP_CLIENT_DIR "/node_modules/@modelcontextprotocol/sdk"))
      << "the SDK is not installed: run scripts/setup (npm ci in tests/mcp-client)";
  support::RunOptions options;
  options.args = {"node", std::string(MCP_CLIENT_DIR "/") + script};
  options.env = {{"MCP_SERVER_ARGV", std::string("[\"") + VANDREL_BINARY + R"(","mcp","serve"])"},
                 {"VANDREL_ACCESS_KEY", "k:s"},
                 {"CONFIGS.DEFAULT.ENDPOINT", fake.Address() + "/v1"},
                 {"MCP_TEST_ENDPOINT", fake.Address() + "/v1"}};
  options.timeout = 90s;
  support::RunResult run = support::RunProcess("/usr/bin/env", options);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("ok - close the client"), std::string::npos) << run.out << run.err;
  return run;
}

}  // namespace blackbox
