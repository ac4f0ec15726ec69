#pragma once
// Runs one script of tests/mcp-client, whose official SDK client starts `vandrel mcp serve` with an
// access key on the given fake platform or API endpoint (MCP_TEST_ENDPOINT names it to the
// script); the script prints "ok - <step>" per step and fails on the first miss.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/fake_platform.hpp"
#include "support/process_runner.hpp"
#include "support/vandrel_runner.hpp"
#include "vandrel/json_writer.hpp"

namespace blackbox {

// The server the client starts and what its environment adds to the client's.
struct SdkServer {
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;
};

// The program under test's "mcp serve".
inline SdkServer McpServe() { return {{support::ProgramUnderTest(), "mcp", "serve"}, {}}; }

inline support::RunResult RunSdkClient(const std::string& script, const std::string& endpoint,
                                       std::vector<std::string> scriptArgs = {},
                                       std::chrono::milliseconds timeout = std::chrono::seconds(90),
                                       const SdkServer& server = McpServe()) {
  using namespace std::chrono_literals;
  EXPECT_TRUE(std::filesystem::exists(MCP_CLIENT_DIR "/node_modules/@modelcontextprotocol/sdk"))
      << "the SDK is not installed: run scripts/setup (npm ci in tests/mcp-client)";
  support::RunOptions options;
  options.args = {"node", std::string(MCP_CLIENT_DIR "/") + script};
  options.args.insert(options.args.end(), scriptArgs.begin(), scriptArgs.end());
  options.env = server.env;
  options.env.insert({{"MCP_SERVER_ARGV", nlohmann::json(server.argv).dump()},
                      {"VANDREL_ACCESS_KEY", "k:s"},
                      {"CONFIGS.DEFAULT.ENDPOINT", endpoint},
                      {"MCP_TEST_ENDPOINT", endpoint}});
  options.timeout = timeout;
  support::RunResult run = support::RunProcess("/usr/bin/env", options);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("ok - close the client"), std::string::npos) << run.out << run.err;
  return run;
}

inline support::RunResult RunSdkClient(const std::string& script, const support::FakePlatform& fake,
                                       std::vector<std::string> scriptArgs = {},
                                       std::chrono::milliseconds timeout = std::chrono::seconds(90)) {
  return RunSdkClient(script, fake.Address() + "/v1", std::move(scriptArgs), timeout);
}

// Answers GET /test/requests with the requests `fake` received since the previous ask (those of
// the script's own /test/ paths left out), each with its method, target and body, for a script
// to compare after each call.
inline void ServeReceivedRequests(support::FakePlatform& fake) {
  struct Told {
    std::mutex mu;
    std::size_t count = 0;
  };
  auto told = std::make_shared<Told>();
  fake.Handle("GET", "/test/requests", [&fake, told](const support::RecordedRequest&) {
    std::lock_guard lock(told->mu);
    nlohmann::json list = nlohmann::json::array();
    std::vector<support::RecordedRequest> all = fake.Requests();
    for (; told->count < all.size(); ++told->count) {
      const support::RecordedRequest& r = all[told->count];
      if (r.path.rfind("/test/", 0) == 0) continue;
      list.push_back({{"method", r.method}, {"target", r.target}, {"body", r.body}});
    }
    return support::Answer::Json(200, vandrel::WriteJson(list).value);
  });
}

}  // namespace blackbox
