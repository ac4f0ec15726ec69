// A platform that carries out a request and loses the connection before its answer: a POST or
// PATCH reaches it once, never sent again, and the failure says what may have happened, as does
// the failure of a PUT or DELETE sent again or dropped on a new connection; a read goes once more
// on a new connection and succeeds. Each command's first request rides the connection that the
// second would find kept.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/answer_losing_server.hpp"
#include "support/temp_dir.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// Holds the /v1 because the server scripts and counts by full path; the endpoint in Program() ends
// in /v1 too.
const std::string kShop = "/v1/pipeline/projects/shop";

class LostAnswer : public testing::Test {
 protected:
  support::Vandrel Program() const {
    // Each call makes a new runner on the same home. The key is also in the environment because
    // the test that starts "mcp serve" calls Program() directly, without the flag that Run adds.
    return support::Vandrel(home).Endpoint(server.Address() + "/v1").Env("VANDREL_ACCESS_KEY", "k:s").Timeout(60s);
  }
  support::RunResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--access-key", "k:s"});
    return Program().Run(std::move(args));
  }

  support::TempDir home;
  support::AnswerLosingServer server;
};

// A POST or PATCH goes once; a PUT or DELETE goes once more on a new connection, and the platform
// that carried out the first may refuse the second: that refusal is no news on its own. A PUT or
// DELETE dropped on a new connection goes once, and says the same as a POST.
TEST_F(LostAnswer, AWriteWhoseAnswerIsLostSaysWhatMayHaveHappened) {
  // Answers for the reads that commands make before their write. Without them a command would stop
  // at its read or have no kept connection for the write to be lost on.
  server.Script("GET", kShop + "/builds/b1", 200, R"({"name":"b1","status":"succeeded"})");
  server.Script("GET", kShop + "/stages/dev/configs/c1/data", 200, R"([{"key":"k1"}])");
  server.Script("GET", kShop + "/members", 200, R"([{"user":"u1","roles":["member"]}])");
  server.Script("GET", "/v1/users/u1", 200, R"({"uid":"u1","name":"Una","email":"u1@example.com"})");
  server.Script("GET", kShop, 200, R"({"name":"shop","repo_url":"r","status":"active"})");
  server.Script("GET", kShop + "/stages/dev", 200, R"({"name":"dev","type":"dev","status":"running"})");
  // Scripted for the second sending: the answer to the first is lost, so this text can only appear
  // after "sent again:".
  const std::string conflict = R"({"messages":[{"type":"error","message":"conflict: already exists"}]})";
  server.Script("PUT", kShop + "/stages/dev", 409, conflict);
  server.Script("PUT", kShop, 409, conflict);
  // A second project, so that "remove auto-build" finds one to remove, while shop, where "add
  // auto-build" runs, has none scripted.
  const std::string web = "/v1/pipeline/projects/web";
  server.Script("GET", web + "/webhooks/build", 200, R"({"url":"https://hooks.example/b"})");
  server.Script("DELETE", web + "/webhooks/build", 404,
                R"({"messages":[{"type":"error","message":"auto-build not found"}]})");
  // Dropped on a new connection too. Stage qa loses both sendings, so its message has no "sent
  // again" part. The access key and the token have no read before them, so their write opens the
  // connection and goes out once.
  server.Drop("PUT", kShop + "/stages/qa");
  server.Drop("DELETE", "/v1/users/_/access-keys/kk");
  server.Drop("PUT", kShop + "/keys/pat");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Method and path as the server counts them. Each case needs its own, since one server counts
    // for the whole loop and an earlier case would add to the number.
    std::string write;
    std::string line;
    // How often the server must have received the write. The default fits POST and PATCH, and a
    // PUT or DELETE whose first sending is already on a new connection.
    int sent = 1;
  } cases[] = {
      {"push release (POST)",
       {"push", "release", "-p", "shop", "-s", "dev", "-b", "b1", "--when-ready"},
       "POST " + kShop + "/stages/dev/releases",
       "Failed to push release: the connection closed before an answer; the release may have been created"},
      {"add auto-build (POST)",
       {"add", "auto-build", "-p", "shop"},
       "POST " + kShop + "/webhooks/build",
       "Failed to create auto-build: the connection closed before an answer; the auto-build may have been created"},
      {"remove config-data (PATCH)",
       {"remove", "config-data", "c1", "-p", "shop", "-s", "dev", "--key", "k1"},
       "PATCH " + kShop + "/stages/dev/configs/c1/data",
       "Failed to remove config-data: the connection closed before an answer; the config-data may have been removed"},
      {"remove member (DELETE)",
       {"remove", "member", "u1", "-p", "shop"},
       "DELETE " + kShop + "/members/u1",
       "Failed to remove member: the connection closed before an answer; the member may have been removed; sent "
       "again: 404 Scripted",
       2},
      {"update stage (PUT)",
       {"update", "stage", "dev", "-p", "shop", "--display-name", "Dev"},
       "PUT " + kShop + "/stages/dev",
       "Failed to update stage: the connection closed before an answer; the stage may have been updated; sent again: "
       "conflict: already exists",
       2},
      {"remove auto-build (DELETE)",
       {"remove", "auto-build", "-p", "web"},
       "DELETE " + web + "/webhooks/build",
       "Failed to delete auto-build: the connection closed before an answer; the auto-build may have been removed; "
       "sent again: auto-build not found",
       2},
      {"update project (PUT)",
       {"update", "project", "shop", "--display-name", "Shop"},
       "PUT " + kShop,
       "Failed to update project: the connection closed before an answer; the project may have been updated; sent "
       "again: conflict: already exists",
       2},
      {"create stage (PUT, the second sending lost too)",
       {"create", "stage", "qa", "-p", "shop", "--type", "qa"},
       "PUT " + kShop + "/stages/qa",
       "Failed to create stage: the connection closed before an answer; the stage may have been created",
       2},
      {"delete access-key (DELETE on a new connection)",
       {"delete", "access-key", "kk"},
       "DELETE /v1/users/_/access-keys/kk",
       "Failed to delete access-key: the connection closed before an answer; the access-key may have been deleted"},
      {"create pat (PUT on a new connection)",
       {"create", "pat", "-p", "shop", "--name", "n", "--token", "t"},
       "PUT " + kShop + "/keys/pat",
       "Failed to store personal access token: the connection closed before an answer; the personal access token "
       "may have been stored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    // Only the end is compared, so a command may print something before its failure.
    EXPECT_THAT(result.out, testing::EndsWith("  ERROR   " + c.line + "\n"));
    // This is the proof of the resending rule; the message alone would not show a write that was
    // quietly sent twice.
    EXPECT_EQ(server.Received(c.write), c.sent);
  }
}

// The command reads the members first and then each member's user.
TEST_F(LostAnswer, AReadGoesOnceMoreOnANewConnection) {
  server.Script("GET", kShop + "/members", 200, R"([{"user":"u1","roles":["member"]}])");
  server.Script("GET", "/v1/users/u1", 200, R"({"uid":"u1","name":"Una","email":"u1@example.com"})");
  auto result = Run({"list", "member", "-p", "shop"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Una"));
  // The first read opens the connection and is answered, so it goes once. The second is lost on
  // the kept connection and repeated on a new one, hence 2 below, and its answer supplies the name
  // in the output.
  EXPECT_EQ(server.Received("GET " + kShop + "/members"), 1);
  EXPECT_EQ(server.Received("GET /v1/users/u1"), 2);
}

// Each tool's write follows a read that leaves its connection kept.
TEST_F(LostAnswer, AToolsWriteSaysWhatMayHaveHappened) {
  server.Script("GET", kShop + "/builds/b1", 200, R"({"name":"b1","status":"succeeded"})");
  // The answer to the second DELETE. It may only mean that the first one worked, so the message
  // has to give both facts.
  server.Script("DELETE", kShop + "/stages/gone", 404,
                R"({"messages":[{"type":"error","message":"stage 'gone' not found"}]})");
  struct Case {
    const char* tool;
    std::string arguments;
    std::string write;
    // Unlike the console line, a tool's text has no ERROR label and begins in lower case.
    std::string text;
    int sent;
  } cases[] = {
      {"vandrel_push_release", R"({"project":"shop","stage":"dev","build":"b1"})",
       "POST " + kShop + "/stages/dev/releases",
       "failed to push release: the connection closed before an answer; the release may have been created", 1},
      {"vandrel_delete_stage", R"({"project":"shop","stage":"gone"})", "DELETE " + kShop + "/stages/gone",
       "failed to delete stage: the connection closed before an answer; the stage may have been deleted; sent again: "
       "stage 'gone' not found",
       2},
  };
  // Builds one request on one line; the line break at the end closes the message. The arguments go
  // in as they are, so they must already be valid JSON.
  auto call = [](int id, const std::string& tool, const std::string& arguments) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" + tool +
           R"(","arguments":)" + arguments + "}}\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // A new process for each case, so no connection is left over from the case before.
    support::ChildProcess child = Program().Start({"mcp", "serve"});
    // The protocol wants initialize and the initialized notification before any tool call. The
    // build read then leaves the connection on which the write will be lost.
    child.Write(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                R"("capabilities":{},"clientInfo":{"name":"t","version":"0"}}})" "\n"
                R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n" +
                call(1, "vandrel_get_build", R"({"project":"shop","build":"b1"})"));
    // The write is sent only after the read is answered; sent together, the two could overlap and
    // the write would not find a kept connection. The comma keeps the text from matching an id
    // such as 10.
    ASSERT_TRUE(child.WaitForOutput("\"id\":1,", 10s)) << child.Out() << child.Err();
    child.Write(call(2, c.tool, c.arguments));
    ASSERT_TRUE(child.WaitForOutput("\"id\":2,", 10s)) << child.Out() << child.Err();
    // The end of its input is what tells the server to finish, and it must do so with status 0.
    child.CloseInput();
    EXPECT_EQ(child.Wait(10s), 0);

    nlohmann::json written;
    std::string out = child.Out();
    // Takes the output line by line, since each message fills one line. Text after the last line
    // break is not parsed.
    for (size_t start = 0, nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
      nlohmann::json message = nlohmann::json::parse(out.substr(start, nl - start));
      // Messages without an id, such as notifications, get -1 and are passed over. If no answer
      // has the id 2, written stays null and the checks below fail.
      if (message.value("id", -1) == 2) written = message["result"];
    }
    EXPECT_EQ(written["isError"], true) << out;
    EXPECT_EQ(written["content"][0]["text"], c.text);
    EXPECT_EQ(server.Received(c.write), c.sent);
  }
  // One for each of the two processes: the read opens its connection, so it is answered at once
  // and not repeated.
  EXPECT_EQ(server.Received("GET " + kShop + "/builds/b1"), 2);
}

}  // namespace
