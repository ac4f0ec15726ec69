// The backup, log, notification, validation and automation tools driven by the official
// TypeScript SDK client (tests/mcp-client/backup_tools_test.mjs), which asks this fake what it
// received after each call.

#include <gtest/gtest.h>

#include "sdk_client.hpp"
#include "support/answers_in_turn.hpp"

namespace {

using support::Answer;

// Only the platform's side is laid down here, while the calls are made in the script, so a name,
// message or path changed on one side has to be changed on the other.
TEST(McpSdkClient, BackupLogAndAutomationToolsSendTheirRequestsAndReturnTheirResults) {
  support::FakePlatform fake;
  const std::string p = "/v1/pipeline/projects/shop";
  const std::string s = p + "/stages/dev";
  const std::string old = R"({"name":"old","display_name":"a","backup_ts":"2026-01-01T00:00:00Z"})";
  const std::string fresh = R"({"name":"new","display_name":"nightly","backup_ts":"2026-01-01T00:10:00Z"})";
  const char* logs = R"({"entries":[{"log":"hello"}],"total":1})";
  // The reply to the POST names no backup, so the one it started shows only as the difference
  // between two listings: the first holds "old", the second also "new", stamped ten minutes later.
  support::AnswerInTurn(fake, "GET", s + "/backups",
                        {Answer::Json(200, "[" + old + "]"), Answer::Json(200, "[" + old + "," + fresh + "]")});
  fake.Script("POST", s + "/backups", Answer::Json(200, R"({"messages":[{"type":"ok","message":"backup started"}]})"));
  fake.Script("GET", s + "/backups/new", Answer::Json(200, fresh));
  fake.Script("POST", s + "/backups/new/restore",
              Answer::Json(400, R"({"messages":[{"type":"error","message":"Stage is not suspended"}]})"));
  // The three log routes share one body, so a result cannot tell which was asked; only the
  // recorded request can.
  fake.Script("GET", s + "/components/web/logs", Answer::Json(200, logs));
  fake.Script("GET", s + "/logs", Answer::Json(200, logs));
  fake.Script("GET", p + "/builds/b1/logs", Answer::Json(200, logs));
  fake.Script("GET", p + "/notifications", Answer::Json(200, R"({"entries":[],"total":0})"));
  // A manifest's fault comes with status 200, as a message of type error, so the status alone does
  // not tell a bad manifest from a good one.
  fake.Script("POST", "/v1/pipeline/validators/manifest",
              Answer::Json(200, R"({"messages":[{"type":"error","message":"components[0]: docker is required"}]})"));
  const char* hook = R"({"endpoint":"/hooks/b/1","secret":"S3CRET"})";
  // The first two reads find no webhook and the third finds the one the POST below returns, so the
  // order of the script's webhook calls matters.
  support::AnswerInTurn(fake, "GET", p + "/webhooks/build",
                        {Answer::Json(404, "{}"), Answer::Json(404, "{}"), Answer::Json(200, hook)});
  fake.Script("POST", p + "/webhooks/build", Answer::Json(200, hook));
  fake.Script("DELETE", p + "/webhooks/build", Answer{200, {}, "", {}, ""});
  // The entry has a key "x" beside branch and active, so a PUT that sent back only those two would
  // differ from what was read.
  fake.Script("GET", s + "/continuous-delivery", Answer::Json(200, R"([{"branch":"main","active":false,"x":1}])"));
  fake.Script("PUT", s + "/continuous-delivery", Answer{200, {}, "", {}, ""});
  blackbox::ServeReceivedRequests(fake);
  fake.Start();

  blackbox::RunSdkClient("backup_tools_test.mjs", fake);
}

}  // namespace
