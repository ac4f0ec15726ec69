// The deployment and session tools driven by the official TypeScript SDK client
// (tests/mcp-client/deployment_tools_test.mjs), the exec and file tools against a real shell.

#include <gtest/gtest.h>

#include "sdk_client.hpp"
#include "support/answers_in_turn.hpp"
#include "support/exec_stream.hpp"
#include "support/temp_dir.hpp"

namespace {

using support::Answer;

TEST(McpSdkClient, DeploymentAndSessionToolsSendTheirRequestsAndReturnTheirResults) {
  support::FakePlatform fake;
  support::TempDir dir;
  const std::string p = "/v1/pipeline/projects/shop";
  const std::string s = p + "/stages/dev";
  const std::string c = s + "/components/web";
  // The POST below answers 202 with an empty body, so the new build's name can come only from the
  // listings: main_b1 is in both, main_b2 only in the second.
  support::AnswerInTurn(fake, "GET", p + "/builds",
                        {Answer::Json(200, R"([{"name":"main_b1"}])"),
                         Answer::Json(200, R"([{"name":"main_b1"},{"name":"main_b2"}])")});
  fake.Script("POST", p + "/builds", Answer{202, {}, "", {}, ""});
  fake.Script("GET", p + "/notifications", Answer::Json(200, R"({"total":0,"entries":[]})"));
  fake.Script("POST", s + "/releases", Answer::Json(201, R"({"name":"r2","build":{"name":"main_b2"}})"));
  const char* envelope = R"({"messages":[{"type":"info","message":"done"}]})";
  // These four succeed with the same envelope; stop, scripted after them, is the one refused, with
  // 409 and a message.
  for (const std::string& path : {c + "/restart", c + "/start", s + "/suspend", s + "/resume"}) {
    fake.Script("POST", path, Answer::Json(200, envelope));
  }
  fake.Script("POST", c + "/stop", Answer::Json(409, R"({"messages":[{"type":"error","message":"not running"}]})"));
  fake.Script("POST", c + "/port-forward", Answer::Json(200, R"({"ws_uri":"/ws/pf/1","port":5432})"));
  // The shell gets the temporary directory, so files the tools write and read there are real ones
  // on disk.
  support::ServeShell(fake, c + "/exec", "/v1", dir.Path());
  // The directory's name is known only at run time, so the script asks for it on this path,
  // outside the /v1 routes. WriteJson builds the body so that a character in the path that needs
  // escaping still gives valid JSON.
  fake.Script("GET", "/test/dir", Answer::Json(200, vandrel::WriteJson(nlohmann::json{{"dir", dir.Path()}}).value));
  blackbox::ServeReceivedRequests(fake);
  fake.Start();

  blackbox::RunSdkClient("deployment_tools_test.mjs", fake);
}

}  // namespace
