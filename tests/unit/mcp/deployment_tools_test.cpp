// The deployment tools: the build push with its discovery window, the release push, and the
// component and stage lifecycle with the envelope the platform answers.

#include <gtest/gtest.h>

#include "support/answers_in_turn.hpp"
#include "support/fake_clock.hpp"
#include "tool_session.hpp"

namespace {

using mcp_test::Text;
using nlohmann::json;
using support::Answer;
using namespace std::chrono_literals;

// The POST that pushes a build and the GET that lists builds share this path, so scripts and
// assertions tell them apart by method.
const std::string kBuilds = "/v1/pipeline/projects/p/builds";
using mcp_test::kStagePath;

// Scripts a push that is accepted but never settled: the POST answers 202, each listing holds the
// same b1, and there are no notifications. A test that wants another outcome scripts the route
// again, which replaces the answer given here.
class DeploymentToolsTest : public mcp_test::ToolSession {
 protected:
  void SetUp() override {
    ToolSession::SetUp();
    fake.Script("POST", kBuilds, Answer{202, {}, "", {}, ""});
    fake.Script("GET", kBuilds, Answer::Json(200, R"([{"name":"b1"}])"));
    fake.Script("GET", "/v1/pipeline/projects/p/notifications", Answer::Json(200, R"({"total":0,"entries":[]})"));
  }
  // The discovery sleeps on a fake clock, so a window of minutes takes none.
  std::shared_ptr<support::FakeClock> UseFakeClock() {
    // The fake time starts at 2026-01-01T00:00:00Z.
    auto [faked, clock] = support::WithFakeClock(vandrel::Context(), vandrel::Timestamp::FromUnix(1767225600, 0, 0));
    sessionCtx = faked;
    // The session in use is dropped so that the next Call runs under the context just stored;
    // otherwise its sleeps would not reach the returned clock.
    session.reset();
    return clock;
  }
  // A request's body as JSON, so that the keys it lacks show.
  static json Body(const support::RecordedRequest& request) { return json::parse(request.body); }
  // Keeps the order in which the requests were sent. A build push mixes its POST with listing
  // GETs, so the last recorded request need not be the push.
  std::vector<support::RecordedRequest> Sent(const std::string& method) const {
    std::vector<support::RecordedRequest> out;
    for (const auto& r : fake.Requests()) {
      if (r.method == method) out.push_back(r);
    }
    return out;
  }
};

TEST_F(DeploymentToolsTest, PushBuildNamesTheNewBuildAndLeavesUnsetKeysOut) {
  // The first listing is the baseline and the second adds b2; the tool reports the difference,
  // hence b2 alone in build_names.
  support::AnswerInTurn(fake, "GET", kBuilds,
                        {Answer::Json(200, R"([{"name":"b1"}])"), Answer::Json(200, R"([{"name":"b1"},{"name":"b2"}])")});
  json result = Call("vandrel_push_build", R"({"project":"p"})");
  EXPECT_EQ(Text(Structured(result)),
            R"({"result":{"accepted":true,"build_names":["b2"],"outcome":"scheduled","project":"p"}})");
  // ASSERT, because the next lines index into the result and would read past an empty vector.
  ASSERT_EQ(Sent("POST").size(), 1u);
  EXPECT_EQ(Sent("POST")[0].target, kBuilds);
  EXPECT_EQ(Body(Sent("POST")[0]), json::parse(R"({"force_build":false})"));

  // Scripted afresh so that the second push again starts from a listing without b2; a baseline
  // that already held it would leave nothing new to report.
  support::AnswerInTurn(fake, "GET", kBuilds,
                        {Answer::Json(200, R"([{"name":"b1"}])"), Answer::Json(200, R"([{"name":"b1"},{"name":"b2"}])")});
  result = Call("vandrel_push_build", R"({"project":"p","branch":"main","force":true})");
  // The argument `force` comes back under its own name but travels as `force_build`, which is sent
  // as false even when the caller leaves it out.
  EXPECT_EQ(Structured(result)["result"],
            json::parse(R"({"accepted":true,"build_names":["b2"],"outcome":"scheduled","project":"p",)"
                        R"("branch":"main","force":true})"));
  // The fake still holds the first push, so the second is the last POST.
  EXPECT_EQ(Body(Sent("POST").back()), json::parse(R"({"branch":"main","force_build":true})"));
}

// Zero, negative or absent seconds give the 30 s window; the rest are clamped to [1, 120].
TEST_F(DeploymentToolsTest, PushBuildWaitsItsDiscoveryWindow) {
  struct Case {
    const char* extra;
    std::chrono::nanoseconds window;
    const char* within;
  };
  // -4 gives the default 30 s, not the lower bound of 1 s, while 1000 is cut to 120 s, which the
  // message spells 2m0s. Each `extra` starts with a comma because it is spliced in before the
  // closing brace.
  const Case cases[] = {
      {"", 30s, "30s"},
      {R"(,"discover_timeout_seconds":0)", 30s, "30s"},
      {R"(,"discover_timeout_seconds":-4)", 30s, "30s"},
      {R"(,"discover_timeout_seconds":1)", 1s, "1s"},
      {R"(,"discover_timeout_seconds":1000)", 120s, "2m0s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // A new clock for each case, so that the sleeps summed below belong to this push alone.
    auto clock = UseFakeClock();
    json result =
        Structured(Call("vandrel_push_build", std::string(R"({"project":"p","branch":"main")") + c.extra + "}"));
    EXPECT_EQ(result["result"]["outcome"], "pending_unknown");
    EXPECT_EQ(result["result"]["pending"], true);
    // rfind with position 0 is a prefix test: it returns 0 only when the message starts with the
    // text. What follows the first sentence is left open.
    EXPECT_EQ(result["result"]["message"].get<std::string>().rfind(
                  std::string(R"(No build registered for branch "main" within )") + c.within + ". ", 0),
              0u)
        << result["result"]["message"];
    // The sum is checked, not the single sleeps, so the polling steps may change; but the last one
    // must be cut short to end exactly on the window.
    std::chrono::nanoseconds slept{0};
    for (auto sleep : clock->Sleeps()) slept += sleep;
    EXPECT_EQ(slept, c.window);
  }
}

TEST_F(DeploymentToolsTest, PushBuildReportsWhatTheNotificationsDecided) {
  struct Case {
    const char* code;
    const char* type;
    const char* outcome;
  };
  const Case cases[] = {{"B4012", "Error", "rejected"}, {"B1001", "Info", "skipped_no_changes"}};
  for (const Case& c : cases) {
    // `note` is what the tool should return and `entry` what the platform sends: the same keys
    // plus a timestamp, which the result must drop.
    json note = {{"code", c.code}, {"type", c.type}, {"message", "m"}};
    json entry = note;
    entry["timestamp"] = "2026-01-01T00:00:01Z";
    fake.Script("GET", "/v1/pipeline/projects/p/notifications",
                Answer::Json(200, Text({{"total", 1}, {"entries", {entry}}})));
    json result = Structured(Call("vandrel_push_build", R"({"project":"p","discover_timeout_seconds":1})"));
    EXPECT_EQ(result["result"]["outcome"], std::string(c.outcome));
    EXPECT_EQ(result["result"]["notifications"], json::array({note}));
    // `pending` belongs to the undecided outcome; once a notification decides, the key is absent,
    // not false.
    EXPECT_FALSE(result["result"].contains("pending"));
  }
}

TEST_F(DeploymentToolsTest, RefusalsComeBeforeAnyRequest) {
  struct Case {
    const char* tool;
    const char* arguments;
    const char* error;
  };
  // The commits miss the rule by one thing each: ABCDEF1 has seven characters but in upper case,
  // abcdef is one short. An empty build or config counts as not given.
  const Case cases[] = {
      {"vandrel_push_build", R"({"project":"p","branch":"main","commit":"abcdef1"})",
       "branch and commit are mutually exclusive; provide at most one"},
      {"vandrel_push_build", R"({"project":"p","commit":"ABCDEF1"})", "commit must be 7-40 lowercase hex chars"},
      {"vandrel_push_build", R"({"project":"p","commit":"abcdef"})", "commit must be 7-40 lowercase hex chars"},
      {"vandrel_push_release", R"({"project":"p","stage":"s"})", "build or config must be provided"},
      {"vandrel_push_release", R"({"project":"p","stage":"s","build":"","config":""})",
       "build or config must be provided"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorText(Call(c.tool, c.arguments)), c.error) << c.arguments;
  }
  EXPECT_TRUE(fake.Requests().empty());
  // The same call without `kill` is accepted in the lifecycle test, so the extra key is what the
  // argument check refuses. Only the prefix is compared.
  EXPECT_EQ(ErrorText(Call("vandrel_stop_component", R"({"project":"p","stage":"s","component":"c","kill":true})"))
                .rfind("validating \"arguments\": ", 0),
            0u);
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(DeploymentToolsTest, PushReleaseSendsOnlyWhatIsGiven) {
  const char* release = R"({"name":"r2","build":{"name":"b2"}})";
  // Scripted by path alone; the request still matches although it carries a query.
  fake.Script("POST", kStagePath + "/releases", Answer::Json(201, release));
  struct Case {
    const char* arguments;
    const char* body;
  };
  // The bodies are compared whole, so a build or config that was not given must be missing, not
  // null or empty.
  const Case cases[] = {
      {R"({"project":"p","stage":"s","build":"b2"})", R"({"build":"b2"})"},
      {R"({"project":"p","stage":"s","config":"c"})", R"({"config":"c"})"},
      {R"({"project":"p","stage":"s","build":"b2","config":"c"})", R"({"build":"b2","config":"c"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Structured(Call("vandrel_push_release", c.arguments)), json({{"release", json::parse(release)}}));
    EXPECT_EQ(fake.Last().target, kStagePath + "/releases?dry-run=false");
    EXPECT_EQ(Body(fake.Last()), json::parse(c.body));
  }
  // Replaces the 201, so the same arguments now fail and the envelope's message follows the tool's
  // prefix.
  fake.Script("POST", kStagePath + "/releases", Answer::Json(400, R"({"messages":[{"type":"error","message":"x"}]})"));
  EXPECT_EQ(ErrorText(Call("vandrel_push_release", cases[0].arguments)), "failed to push release: x");
}

// Restart and stop never ask for an immediate start or a forced stop; start passes `now` on.
TEST_F(DeploymentToolsTest, LifecycleToolsPostAndReturnTheEnvelope) {
  struct Case {
    const char* tool;
    const char* arguments;
    std::string target;
    const char* failure;
  };
  const std::string component = kStagePath + "/components/c";
  const char* psc = R"({"project":"p","stage":"s","component":"c"})";
  const char* ps = R"({"project":"p","stage":"s"})";
  const Case cases[] = {
      {"vandrel_restart_component", psc, component + "/restart", "failed to restart component: "},
      {"vandrel_start_component", psc, component + "/start?now=false", "failed to start component: "},
      {"vandrel_start_component", R"({"project":"p","stage":"s","component":"c","now":true})",
       component + "/start?now=true", "failed to start component: "},
      {"vandrel_stop_component", psc, component + "/stop?kill=false", "failed to stop component: "},
      {"vandrel_suspend_stage", ps, kStagePath + "/suspend", "failed to suspend stage: "},
      {"vandrel_resume_stage", ps, kStagePath + "/resume", "failed to resume stage: "},
  };
  // The `extra` key shows that the envelope is handed on whole, not rebuilt from known fields.
  const char* envelope = R"({"messages":[{"type":"info","message":"done"}],"extra":1})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Cuts the query off, as answers are scripted by path: "/start?now=false" becomes "/start".
    // Without a '?', find gives npos and substr keeps the whole target.
    const std::string path = c.target.substr(0, c.target.find('?'));
    fake.Script("POST", path, Answer::Json(200, envelope));
    EXPECT_EQ(Structured(Call(c.tool, c.arguments)), json({{"response", json::parse(envelope)}}));
    EXPECT_EQ(fake.Last().target, c.target);
    EXPECT_EQ(fake.Last().body, "");
    // The second round on the same path checks the failure text, for example "failed to stop
    // component: x".
    fake.Script("POST", path, Answer::Json(409, R"({"messages":[{"type":"error","message":"x"}]})"));
    EXPECT_EQ(ErrorText(Call(c.tool, c.arguments)), std::string(c.failure) + "x");
  }
}

}  // namespace
