// The stage configuration tools driven by the official TypeScript SDK client
// (tests/mcp-client/config_tools_test.mjs), which asks this fake what it received after each call.

#include <gtest/gtest.h>

#include "sdk_client.hpp"

namespace {

using support::Answer;

TEST(McpSdkClient, ConfigToolsSendTheirRequestsAndReturnTheirResults) {
  support::FakePlatform fake;
  const std::string s = "/v1/pipeline/projects/p/stages/s";
  const std::string c = s + "/configs/c";
  const Answer noContent{204, {}, "", {}, ""};
  fake.Script("GET", s + "/configs", Answer::Json(200, R"([{"name":"c","status":"ready"}])"));
  fake.Script("PATCH", c + "/data", noContent);
  // Text with a tab, the bytes ff 00, and a key without value.
  fake.Script("GET", c + "/data", Answer::Json(200, R"([{"key":"T","value":"YQli"},{"key":"B","value":"/wA="},{"key":"N"}])"));
  fake.Script("DELETE", c, Answer::Json(200, R"({"messages":[{"type":"ok","message":"deleted"}]})"));
  fake.Script("GET", c + "/identities", Answer::Json(200, R"([{"identity":"a","aws":{"role-arn":"x"}}])"));
  fake.Script("PUT", c + "/identities", noContent);
  fake.Script("GET", c + "/ingresses",
              Answer::Json(200, R"({"components":[{"name":"web"},{"name":"api"}],)"
                                R"("local_auth_providers":[{"name":"auth","type":"basic_auth","users":{"a":null,"b":"pw"}}]})"));
  fake.Script("PUT", c + "/ingresses", noContent);
  fake.Script("GET", c + "/scaling", Answer::Json(200, R"([{"component":"web"}])"));
  blackbox::ServeReceivedRequests(fake);
  fake.Start();

  blackbox::RunSdkClient("config_tools_test.mjs", fake);
}

}  // namespace
