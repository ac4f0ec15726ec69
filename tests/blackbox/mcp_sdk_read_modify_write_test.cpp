// The tools that change a stored whole, driven by the official TypeScript SDK client
// (tests/mcp-client/read_modify_write_tools_test.mjs), against reads that held nothing.

#include <gtest/gtest.h>

#include "sdk_client.hpp"

namespace {

using support::Answer;

TEST(McpSdkClient, ChangesAfterReadsThatHeldNothingWriteNothing) {
  support::FakePlatform fake;
  const std::string p = "/v1/pipeline/projects/";
  const std::string s = p + "p/stages/";
  for (const auto& [name, body] : {std::pair{"e", ""}, std::pair{"n", "null"}}) {
    const std::string n = name;
    fake.Script("GET", s + "s/configs/" + n + "/identities", Answer::Json(200, body));
    fake.Script("GET", s + "s/configs/" + n + "/ingresses", Answer::Json(200, body));
    fake.Script("GET", s + n + "/continuous-delivery", Answer::Json(200, body));
    fake.Script("GET", p + n + "/webhooks/build", Answer::Json(200, body));
  }
  fake.Script("DELETE", s + "s/configs/x", Answer::Json(200, "{}"));
  blackbox::ServeReceivedRequests(fake);
  fake.Start();

  blackbox::RunSdkClient("read_modify_write_tools_test.mjs", fake);
}

}  // namespace
