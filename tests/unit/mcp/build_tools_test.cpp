// The component, build and release tools: the plain reads, and the waits with their budgets,
// progress and cancellation.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/answers_in_turn.hpp"
#include "support/fake_clock.hpp"
#include "support/held_clock.hpp"
#include "tool_session.hpp"

namespace {

using mcp_test::Text;
using nlohmann::json;
using support::Answer;
using namespace std::chrono_literals;

// Both paths carry the fixed names used in the arguments below: project "p", build "b", stage "s"
// and component "api".
constexpr const char* kBuildPath = "/v1/pipeline/projects/p/builds/b";
constexpr const char* kComponentPath = "/v1/pipeline/projects/p/stages/s/components/api";

class BuildToolsTest : public mcp_test::ToolSession {
 protected:
  // The session's waits sleep on a fake clock, which `held` keeps from moving after `freeSleeps`.
  std::shared_ptr<support::FakeClock> UseFakeClock() {
    auto [ctx, clock] = support::WithFakeClock(vandrel::Context(), vandrel::Timestamp::FromUnix(1700000000, 0, 0));
    // Only the context is replaced here. A test that has already made a call must also reset the
    // session, or its next call would still run on the previous clock.
    sessionCtx = ctx;
    return clock;
  }
  const mcp::Schema& Schema(const std::string& tool) { return server->Tools().at(tool).inputSchema; }
};

TEST_F(BuildToolsTest, SchemasCarryTheFieldTables) {
  const mcp::Schema& wait = Schema("vandrel_wait_for_build");
  EXPECT_EQ(wait["required"], json({"project", "build"}));
  std::vector<std::string> keys;
  // The keys are gathered in the order the schema lists them, and "project" has to come before
  // "build". A container that sorts its keys would break this.
  for (const auto& [key, property] : wait["properties"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"project", "build", "poll_interval_seconds", "timeout_seconds"}));
  EXPECT_EQ(wait["properties"]["timeout_seconds"]["type"], "integer");
  EXPECT_EQ(Schema("vandrel_get_component")["properties"]["component"]["description"],
            "name of the component whose status to retrieve");
  EXPECT_EQ(Schema("vandrel_get_current_release")["properties"]["stage"]["description"],
            "name of the stage whose releases to list");
  // The list of statuses may be null as well as an array, so a client can send the field without a
  // value.
  EXPECT_EQ(Schema("vandrel_wait_for_component")["properties"]["target_statuses"]["type"], json({"null", "array"}));
  // "every" is not in the schema; a misspelt or invented option is refused instead of being
  // ignored, and no wait starts.
  EXPECT_EQ(ErrorText(Call("vandrel_wait_for_build", R"({"project":"p","build":"b","every":5})")).rfind(
                "validating \"arguments\": ", 0),
            0u);
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(BuildToolsTest, PlainReadsSendTheirRequestAndWrapTheAnswer) {
  // Each row holds a call, the path it must read, the server's answer, the key that wraps that
  // answer and the start of the error text. A new read tool of this kind needs just one more row.
  struct Case {
    const char* tool;
    const char* arguments;
    std::string path;
    const char* answer;
    const char* key;
    const char* errorPrefix;
  };
  const std::string build = kBuildPath;
  const std::string stage = "/v1/pipeline/projects/p/stages/s";
  const char* pb = R"({"project":"p","build":"b"})";
  const char* pbc = R"({"project":"p","build":"b","component":"api"})";
  const char* psc = R"({"project":"p","stage":"s","component":"api"})";
  const char* ps = R"({"project":"p","stage":"s"})";
  const Case cases[] = {
      {"vandrel_list_components", ps, stage + "/components", R"([{"name":"api","status":"deployed"}])", "components",
       "failed to list components: "},
      {"vandrel_get_component", psc, kComponentPath, R"({"name":"api","status":"deployed"})", "component",
       "failed to get component: "},
      {"vandrel_get_component_status", psc, std::string(kComponentPath) + "/status",
       R"({"name":"api","status":"running","instances":[]})", "status", "failed to get component status: "},
      {"vandrel_list_builds", R"({"project":"p"})", "/v1/pipeline/projects/p/builds", R"([{"name":"b"}])", "builds",
       "failed to list builds: "},
      {"vandrel_get_build", pb, build, R"({"name":"b","status":"running"})", "build", "failed to get build: "},
      {"vandrel_get_build_manifest", pb, build + "/manifest", R"({"components":[]})", "manifest",
       "failed to get build manifest: "},
      {"vandrel_list_build_components", pb, build + "/components", R"([{"name":"api"}])", "components",
       "failed to list build components: "},
      {"vandrel_get_build_component", pbc, build + "/components/api", R"({"name":"api"})", "component",
       "failed to get build component: "},
      {"vandrel_list_build_commits", pb, build + "/commits", R"([{"sha":"abc"}])", "commits",
       "failed to list build commits: "},
      {"vandrel_get_build_vulnerability_summary", pb, build + "/vulnerabilities", R"({"total":3})", "summary",
       "failed to get build vulnerabilities: "},
      {"vandrel_get_build_component_vulnerabilities", pbc, build + "/components/api/vulnerabilities",
       R"({"vulnerabilities":[]})", "report", "failed to get component vulnerabilities: "},
      {"vandrel_list_releases", ps, stage + "/releases", R"([{"name":"r1","build":{"name":"b"}}])", "releases",
       "failed to list releases: "},
      {"vandrel_get_release", R"({"project":"p","stage":"s","release":"r1"})", stage + "/releases/r1",
       R"({"name":"r1","build":{"name":"b"}})", "release", "failed to get release: "},
      {"vandrel_get_current_release", ps, stage + "/current-release", R"({"name":"r1","build":{"name":"b"}})", "release",
       "failed to get current release: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    fake.Script("GET", c.path, Answer::Json(200, c.answer));
    EXPECT_EQ(Structured(Call(c.tool, c.arguments)), json({{c.key, json::parse(c.answer)}}));
    // The target includes any query, so equality with the path also shows that no query was added.
    EXPECT_EQ(fake.Last().target, c.path);
    // The same route now fails, and the server's message "x" must follow the tool's own prefix.
    fake.Script("GET", c.path, Answer::Json(500, R"({"messages":[{"type":"error","message":"x"}]})"));
    EXPECT_EQ(ErrorText(Call(c.tool, c.arguments)), std::string(c.errorPrefix) + "x");
  }

  // A slash inside a build name is sent as %2F, so the name stays one path segment and is not read
  // as two.
  fake.Script("GET", "/v1/pipeline/projects/p/builds/a%2Fb", Answer::Json(200, R"({"name":"a/b"})"));
  EXPECT_EQ(Structured(Call("vandrel_get_build", R"({"project":"p","build":"a/b"})"))["build"]["name"], "a/b");
  EXPECT_EQ(fake.Last().target, "/v1/pipeline/projects/p/builds/a%2Fb");
}

TEST_F(BuildToolsTest, OneVulnerabilityIsPickedByItsExactIdOrIsNull) {
  // Three near matches test the choice: "cve-1" differs in case and is passed over, the first
  // "CVE-1" is taken with its severity, and the later one with the same id is not.
  fake.Script("GET", std::string(kBuildPath) + "/components/api/vulnerabilities",
              Answer::Json(200, R"({"vulnerabilities":[{"vulnerability_id":"cve-1"},)"
                                R"({"vulnerability_id":"CVE-1","severity":"high"},{"vulnerability_id":"CVE-1"}]})"));
  // The text stops inside the last string; each call adds the id, the closing quote and the brace.
  const char* base = R"({"project":"p","build":"b","component":"api","vulnerability":")";
  EXPECT_EQ(Structured(Call("vandrel_get_build_component_vulnerability", std::string(base) + "CVE-1\"}")),
            json::parse(R"({"vulnerability":{"vulnerability_id":"CVE-1","severity":"high"}})"));
  // An id that is not in the report gives null, not an error.
  EXPECT_EQ(Structured(Call("vandrel_get_build_component_vulnerability", std::string(base) + "CVE-2\"}")),
            json::parse(R"({"vulnerability":null})"));
}

TEST_F(BuildToolsTest, WaitForBuildReturnsTheWaitsResultFlat) {
  // The status counts as success whatever its case, yet is returned in the server's spelling. The
  // build is already finished, so a single request is enough.
  fake.Script("GET", kBuildPath, Answer::Json(200, R"({"name":"b","status":"Succeeded"})"));
  EXPECT_EQ(Structured(Call("vandrel_wait_for_build", R"({"project":"p","build":"b"})")),
            json::parse(R"({"build":{"name":"b","status":"Succeeded"},"status":"Succeeded","succeeded":true,)"
                        R"("timed_out":false})"));
  EXPECT_EQ(fake.Requests().size(), 1u);

  fake.Script("GET", kBuildPath, Answer::Json(200, R"({"name":"b","status":"failed"})"));
  // A failed build is a normal result with succeeded set to false. Only a failure to read the
  // build, as in the next part, makes the call an error.
  EXPECT_EQ(Structured(Call("vandrel_wait_for_build", R"({"project":"p","build":"b"})"))["succeeded"], false);

  // The build is seen running twice before the read fails, so the error has to come out of a wait
  // that is well under way.
  support::AnswerInTurn(fake, "GET", kBuildPath,
                        {Answer::Json(200, R"({"name":"b","status":"running"})"),
                         Answer::Json(200, R"({"name":"b","status":"running"})"),
                         Answer::Json(500, R"({"messages":[{"type":"error","message":"x"}]})")});
  UseFakeClock();
  // The calls above have already opened a session on the earlier context; without this the pauses
  // between polls would take real time.
  session.reset();
  EXPECT_EQ(ErrorText(Call("vandrel_wait_for_build", R"({"project":"p","build":"b"})")), "failed to get build: x");
}

// Zero, negative and absent inputs give the operation's 10 s interval and the tools' 50 s budget;
// the rest are clamped to [5, 60] and [1, 1800].
TEST_F(BuildToolsTest, WaitBudgetsAndIntervalsAreClampedSeconds) {
  fake.Script("GET", kBuildPath, Answer::Json(200, R"({"name":"b","status":"running"})"));
  // The interval and budget are the values expected after clamping: an interval of 1 is raised to
  // 5 and 61 is lowered to 60, while a budget of 1 stands and 5000 becomes 1800.
  struct Case {
    const char* extra;
    std::chrono::nanoseconds interval;
    std::chrono::nanoseconds budget;
  };
  const Case cases[] = {
      {"", 10s, 50s},
      {R"(,"poll_interval_seconds":-1,"timeout_seconds":0)", 10s, 50s},
      {R"(,"poll_interval_seconds":1,"timeout_seconds":1)", 5s, 1s},
      {R"(,"poll_interval_seconds":61,"timeout_seconds":5000)", 60s, 1800s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    auto clock = UseFakeClock();
    // Every case gets its own clock, so its recorded sleeps start empty, and a session that uses
    // it.
    session.reset();
    json result = Structured(Call("vandrel_wait_for_build", std::string(R"({"project":"p","build":"b")") + c.extra + "}"));
    EXPECT_EQ(result["timed_out"], true);
    // The build never finishes, so the sleeps must add up to the budget exactly. No sleep may be
    // longer than the interval, but one may be shorter when less of the budget is left.
    std::chrono::nanoseconds slept{0};
    for (auto sleep : clock->Sleeps()) {
      EXPECT_LE(sleep, c.interval);
      slept += sleep;
    }
    EXPECT_EQ(slept, c.budget);
    // With an interval of 5 s and a budget of 1 s the first sleep cannot be a full interval, so
    // that case is covered by the sum alone.
    if (c.budget > c.interval) {
      EXPECT_EQ(clock->Sleeps().front(), c.interval);
    }
  }
}

TEST_F(BuildToolsTest, ATimedOutWaitBeforeASecondCheckHasNothingToShow) {
  // A budget of 1 s ends before the default interval of 10 s has passed, so the build is looked at
  // only once. The result then has a null build and an empty status, although that one look found
  // it running.
  fake.Script("GET", kBuildPath, Answer::Json(200, R"({"name":"b","status":"running"})"));
  UseFakeClock();
  EXPECT_EQ(Structured(Call("vandrel_wait_for_build", R"({"project":"p","build":"b","timeout_seconds":1})")),
            json::parse(R"({"build":null,"status":"","succeeded":false,"timed_out":true})"));

  fake.Script("GET", "/v1/pipeline/projects/p/stages/s", Answer::Json(200, R"({"name":"s","type":"dev","status":"active"})"));
  // The current release is "r0" while the call waits for "r1", so the wait cannot succeed. As
  // above, the timed-out result shows nulls and not what the first look returned.
  fake.Script("GET", "/v1/pipeline/projects/p/stages/s/current-release", Answer::Json(200, R"({"name":"r0","build":{"name":"b"}})"));
  fake.Script("GET", "/v1/pipeline/projects/p/stages/s/components", Answer::Json(200, "[]"));
  EXPECT_EQ(Structured(Call("vandrel_wait_for_release", R"({"project":"p","stage":"s","release":"r1","timeout_seconds":1})")),
            json::parse(R"({"current_release":null,"components":null,"active":false,"all_ready":false,)"
                        R"("succeeded":false,"timed_out":true,"suspended":false})"));
}

TEST_F(BuildToolsTest, WaitForComponentPassesTheTargetStatusesOn) {
  // The targets are spliced into the arguments as raw JSON, so they begin with a comma or are
  // empty. The status and the instances make up the server's answer.
  struct Case {
    const char* targets;
    const char* status;
    const char* instances;
    bool succeeded;
    bool failed;
  };
  // Targets are trimmed and compared without regard to case, so " Running " matches "RUNNING".
  // Without targets "running" is the goal, and one of several is enough. "crashloop" succeeds when
  // it was asked for, whereas an instance in that state fails a wait for the default goal.
  const Case cases[] = {
      {R"(,"target_statuses":[" Running "])", "RUNNING", "[]", true, false},
      {"", "running", "[]", true, false},
      {R"(,"target_statuses":["stopped","suspended"])", "stopped", "[]", true, false},
      {R"(,"target_statuses":["crashloop"])", "crashloop", "[]", true, false},
      {"", "deploying", R"([{"name":"i","status":"CrashLoop"}])", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + c.targets);
    std::string status = std::string(R"({"name":"api","status":")") + c.status + R"(","instances":)" + c.instances + "}";
    fake.Script("GET", std::string(kComponentPath) + "/status", Answer::Json(200, status));
    std::size_t before = fake.Requests().size();
    json result =
        Structured(Call("vandrel_wait_for_component", std::string(R"({"project":"p","stage":"s","component":"api")") +
                                                          c.targets + "}"));
    // Comparing the whole object also shows that the wait adds no further fields, and that a
    // failed component is not reported as a timeout.
    EXPECT_EQ(result, json({{"status", json::parse(status)},
                            {"succeeded", c.succeeded},
                            {"failed", c.failed},
                            {"timed_out", false}}));
    // Each case is decided by the first status read, so one request is enough and no clock has to
    // be faked.
    EXPECT_EQ(fake.Requests().size(), before + 1);
  }
}

TEST_F(BuildToolsTest, WaitForReleaseReportsASuspendedStageAndNeedsARelease) {
  // The stage is suspended while its current release is already "r1", the one waited for. The
  // result must show both facts: active as well as suspended.
  fake.Script("GET", "/v1/pipeline/projects/p/stages/s",
              Answer::Json(200, R"({"name":"s","type":"dev","status":"suspended"})"));
  fake.Script("GET", "/v1/pipeline/projects/p/stages/s/current-release", Answer::Json(200, R"({"name":"r1","build":{"name":"b"}})"));
  fake.Script("GET", "/v1/pipeline/projects/p/stages/s/components", Answer::Json(200, "[]"));
  json result = Structured(Call("vandrel_wait_for_release", R"({"project":"p","stage":"s","release":"r1"})"));
  EXPECT_EQ(result["suspended"], true);
  EXPECT_EQ(result["active"], true);
  EXPECT_EQ(result["current_release"]["name"], "r1");
  // The wait must finish without asking for the status of any component.
  for (const auto& request : fake.Requests()) EXPECT_EQ(request.path.find("/status"), std::string::npos);

  std::size_t before = fake.Requests().size();
  // An empty release passes the schema, as the field is present, and is refused by the tool before
  // it sends a request.
  EXPECT_EQ(ErrorText(Call("vandrel_wait_for_release", R"({"project":"p","stage":"s","release":""})")),
            "release is required");
  EXPECT_EQ(fake.Requests().size(), before);
}

// The wait's observer reaches the client as progress on the call's token: seconds of the budget.
TEST_F(BuildToolsTest, WaitsReportProgressOnTheCallsToken) {
  // Two answers mean two looks at the build with one sleep of 10 s between them, which fixes the
  // progress values expected below.
  support::AnswerInTurn(fake, "GET", kBuildPath,
                        {Answer::Json(200, R"({"name":"b","status":"queued"})"),
                         Answer::Json(200, R"({"name":"b","status":"succeeded"})")});
  UseFakeClock();
  // Sending returns the id without waiting for the reply, because the progress messages arrive
  // first and have to be read one by one.
  int id = Send("vandrel_wait_for_build", R"({"project":"p","build":"b"})", R"({"progressToken":"t"})");
  std::vector<json> progress;
  json reply;
  // Three messages are expected: two of progress and the reply. The limit of five ends the loop if
  // the reply never comes among them.
  for (int i = 0; i < 5; ++i) {
    json message = Session().Next();
    // Notifications carry no id in JSON-RPC, so the first message with one is the reply.
    if (message.contains("id")) {
      reply = message;
      break;
    }
    progress.push_back(message);
  }
  EXPECT_EQ(reply["id"], id);
  EXPECT_EQ(reply["result"]["structuredContent"]["status"], "succeeded");
  ASSERT_EQ(progress.size(), 2u);
  // The first look happens before any sleep, hence progress 0 of a total of 50, the default
  // budget. The second comes after one interval, hence 10. The message is the build's status at
  // that look.
  EXPECT_EQ(progress[0], json::parse(R"({"jsonrpc":"2.0","method":"notifications/progress","params":)"
                                     R"({"progressToken":"t","progress":0.0,"total":50.0,"message":"queued"}})"));
  EXPECT_EQ(progress[1]["params"]["progress"], 10.0);
  EXPECT_EQ(progress[1]["params"]["message"], "succeeded");
}

// A cancelled wait stops polling at once, and the session goes on serving, also while a wait runs.
TEST_F(BuildToolsTest, ACancelledWaitStopsPollingAndOtherCallsAreServedMeanwhile) {
  fake.Script("GET", kBuildPath, Answer::Json(200, R"({"name":"b","status":"running"})"));
  // The clock lets one sleep pass and holds the next, so the wait polls, sleeps, polls again and
  // then stands still at a known point.
  auto clock = std::make_shared<support::HeldClock>(vandrel::Timestamp::FromUnix(1700000000, 0, 0), 1);
  sessionCtx = utils::WithClock(vandrel::Context(), clock);
  int wait = Send("vandrel_wait_for_build", R"({"project":"p","build":"b"})");
  // The wait runs beside the test; only once it is held is the number of requests settled enough
  // to be counted.
  ASSERT_TRUE(clock->WaitHeld());
  std::size_t polled = fake.Requests().size();
  EXPECT_EQ(polled, 2u);

  // This call is answered while the wait is still held, so a running wait does not block the
  // session. It also accounts for the one extra request counted at the end.
  json other = Call("vandrel_get_build", R"({"project":"p","build":"b"})");
  EXPECT_EQ(Structured(other)["build"]["status"], "running");
  // The cancellation is a notification that names the wait's id and has no id of its own, so no
  // reply to it is due.
  Session().Send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
                 std::to_string(wait) + "}}");
  json ping = Session().Call(R"({"jsonrpc":"2.0","id":"p","method":"ping"})");
  EXPECT_EQ(ping["id"], "p") << Text(ping);  // the cancelled call is never answered
  // Real time passes here so that a wait still polling after the cancellation would have the
  // chance to show itself in the count.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(fake.Requests().size(), polled + 1);
  // A late answer to the cancelled wait would arrive as a further line, so the stream must stay
  // silent for a while.
  EXPECT_FALSE(Session().NextLine(200ms));
}

}  // namespace
