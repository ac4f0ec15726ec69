// The project, stage, build and wait tools driven by the official TypeScript SDK client
// (tests/mcp-client/tools_test.mjs), which asks this fake what it received after each call.

#include <gtest/gtest.h>

#include "sdk_client.hpp"
#include "support/answers_in_turn.hpp"

namespace {

using support::Answer;

TEST(McpSdkClient, ToolsSendTheirRequestsAndReturnTheirResults) {
  support::FakePlatform fake;
  const std::string p = "/v1/pipeline/projects/shop";
  const char* project = R"({"name":"shop","repo_url":"r","status":"active"})";
  support::AnswerInTurn(fake, "GET", p, {Answer::Json(404, "{}"), Answer::Json(200, project)});
  fake.Script("PUT", p, Answer::Json(200, project));
  fake.Script("PUT", p + "/members/u1", Answer{200, {}, "", {}, ""});
  fake.Script("DELETE", p + "/members/u1", Answer{200, {}, "", {}, ""});
  fake.Script("PUT", p + "/keys/pat", Answer{200, {}, "", {}, ""});
  fake.Script("GET", p + "/stages", Answer::Json(200, "[]"));
  // Escaped lone surrogates in names: read as U+FFFD, and the list is given.
  fake.Script("GET", "/v1/pipeline/projects/odd/stages",
              Answer::Json(200, R"([{"name":"a\ud800","type":"qa","status":"running"},)"
                                R"({"name":"\udc00\ud800","type":"qa","status":"running"}])"));
  fake.Script("GET", p + "/stages/gone",
              Answer::Json(404, R"({"messages":[{"type":"error","message":"a"},{"type":"error","message":""},{"type":"error","message":"c"}]})"));
  fake.Script("GET", p + "/builds/a%2Fb/vulnerabilities", Answer::Json(200, R"({"total":2})"));
  fake.Script("GET", p + "/builds/done", Answer::Json(200, R"({"name":"done","status":"Succeeded"})"));
  support::AnswerInTurn(fake, "GET", p + "/builds/turning",
                        {Answer::Json(200, R"({"name":"turning","status":"running"})"),
                         Answer::Json(200, R"({"name":"turning","status":"Succeeded"})")});
  fake.Script("GET", p + "/builds/slow", Answer::Json(200, R"({"name":"slow","status":"running"})"));
  // A Latin-1 byte in a name: the wait reads it as U+FFFD and ends at its first check.
  fake.Script("GET", p + "/builds/latin", Answer::Json(200, "{\"name\":\"caf\xE9\",\"status\":\"Succeeded\"}"));

  blackbox::ServeReceivedRequests(fake);
  fake.Start();

  blackbox::RunSdkClient("tools_test.mjs", fake);
}

}  // namespace
