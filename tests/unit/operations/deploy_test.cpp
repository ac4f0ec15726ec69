// The build push with the discovery of what it started, and the component and stage lifecycle.

#include <gtest/gtest.h>

#include <chrono>

#include "on_fake.hpp"
#include "operations/deploy.hpp"
#include "operations/duration_text.hpp"
#include "support/answers_in_turn.hpp"
#include "support/fake_clock.hpp"

namespace {

using namespace std::chrono_literals;
using namespace operations;
using ops_test::Of;
using ops_test::Sent;
using support::Answer;

// The build list and the push share this path and differ by method alone, so the tests look
// requests up by method and path together.
const std::string kBuilds = "/v1/pipeline/projects/p/builds";
const std::string kNotifications = "/v1/pipeline/projects/p/notifications";
const std::string kC = "/v1/pipeline/projects/p/stages/s/components/c";
const vandrel::Timestamp kDeployStart = vandrel::Timestamp::FromUnix(1767225600, 500000000);  // 2026-01-01T00:00:00.5Z

// Wraps entries already joined by commas. The total stays 1 whatever is passed, so expectations
// rest on the entries themselves.
std::string Notes(const std::string& entries) { return R"({"total":1,"entries":[)" + entries + "]}"; }
// The message is built from the code, so B4012 gives "m B4012". The type goes in unchanged, which
// lets a test vary its letter case. The time lies half a second after kDeployStart.
std::string Note(const std::string& code, const std::string& type) {
  return R"({"code":")" + code + R"(","type":")" + type + R"(","message":"m )" + code +
         R"(","timestamp":"2026-01-01T00:00:01Z"})";
}

// Runs pushes against a fake platform that by default accepts the push, lists one old build and
// has no notifications. A test replaces just the route it is about, and does so before it calls
// Push.
class PushBuildTest : public ops_test::OnFake {
 protected:
  void SetUp() override {
    OnFake::SetUp();
    Reply("POST", kBuilds, Answer{202, {}, "", {}, ""});
    // This build is in the list before and after the push, so unless a test changes the route,
    // discovery finds no new name and has to go by the notifications or the end of the window.
    ReplyJson("GET", kBuilds, R"([{"name":"main_b6","build_ts":"2025-12-31T00:00:00Z"}])");
    ReplyJson("GET", kNotifications, R"({"total":0,"entries":[]})");
  }
  // Pushes under a context whose clock starts at kDeployStart, so even a two-minute window is
  // measured on the fake clock and the times in queries are predictable.
  Result<PushBuildResult> Push(PushBuildOptions o) {
    auto [faked, clock] = support::WithFakeClock(ctx, kDeployStart);
    // Each push gets a new clock, so the sleeps read afterwards belong to the latest push.
    fakeClock = clock;
    return PushBuild(faked, *client, std::move(o));
  }
  // Picks the requests of one method and path in the order they were sent. The query is ignored
  // for the match but kept in what is returned, so a test can still compare it.
  std::vector<Sent> Sends(const std::string& method, const std::string& path) const {
    std::vector<Sent> out;
    for (const Sent& s : SentFrom(0)) {
      // Without a question mark find gives npos, and substr then takes the whole target.
      if (s.method == method && s.target.substr(0, s.target.find('?')) == path) out.push_back(s);
    }
    return out;
  }
  std::shared_ptr<support::FakeClock> fakeClock;
};

TEST_F(PushBuildTest, OptionsAreCheckedBeforeAnyRequest) {
  struct Case {
    std::string branch, commit, error;
  };
  // A commit needs 7 to 40 characters from 0-9 and a-f. The cases miss this by one character at
  // either end (6 and 41), by upper case, and by a g in an otherwise fitting string.
  const Case cases[] = {
      {"main", "abcdef1", "branch and commit are mutually exclusive; provide at most one"},
      {"", "abcdef", "commit must be 7-40 lowercase hex chars"},
      {"", std::string(41, 'a'), "commit must be 7-40 lowercase hex chars"},
      {"", "ABCDEF1", "commit must be 7-40 lowercase hex chars"},
      {"", "abcdefg", "commit must be 7-40 lowercase hex chars"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Of(Push({"p", c.branch, c.commit, false, 0s, 0s})).error, c.error) << c.commit;
  }
  // This has to stand before the accepted commits below, since those do send requests.
  EXPECT_TRUE(fake.Requests().empty());
  // The shortest and the longest accepted commit, 7 and 40 characters.
  for (const std::string& commit : {std::string("abcdef1"), std::string(40, '0')}) {
    EXPECT_EQ(Of(Push({"p", "", commit, false, 100ms, 20ms})).error, "") << commit;
  }
}

// A new build is one whose name the snapshot lacks. The snapshot and the first pass both hold
// main_b6 alone; the second pass adds main_b7, and that difference is the result.
TEST_F(PushBuildTest, SnapshotThenPushThenDiscovery) {
  // The three answers go to the snapshot, the first pass and the second pass, in that order.
  support::AnswerInTurn(fake, "GET", kBuilds,
                        {Answer::Json(200, R"([{"name":"main_b6"}])"), Answer::Json(200, R"([{"name":"main_b6"}])"),
                         Answer::Json(200, R"([{"name":"main_b6"},{"name":"main_b7"}])")});
  auto result = Push({"p", "", "", false, 2s, 20ms});
  EXPECT_EQ(Of(result).result, R"({"accepted":true,"build_names":["main_b7"],"outcome":"scheduled","project":"p"})");
  std::vector<Sent> sent = SentFrom(0);
  ASSERT_GE(sent.size(), 3u);
  // The snapshot has to come before the push. Taken afterwards, it could already hold the build
  // just started, which would then never look new.
  EXPECT_EQ(sent[0], (Sent{"GET", kBuilds, ""}));
  EXPECT_EQ(sent[1], (Sent{"POST", kBuilds, R"({"force_build":false})"}));
  EXPECT_EQ(sent[2], (Sent{"GET", kBuilds, ""}));
  // The first pass found nothing, so it asked for the notifications since the push, in whole seconds.
  EXPECT_EQ(Sends("GET", kNotifications),
            (std::vector<Sent>{{"GET", kNotifications + "?from=0&since=2026-01-01T00%3A00%3A00Z&size=100", ""}}));
  // One sleep of the poll interval lies between the two passes. The second pass finds its build,
  // so it neither sleeps again nor asks for notifications.
  EXPECT_EQ(fakeClock->Sleeps(), std::vector<std::chrono::nanoseconds>{20ms});
}

// An accepted push can still be rejected later: the 202 gives "accepted":true, and the error
// notification then sets the outcome. The notification's timestamp is left out of the result.
TEST_F(PushBuildTest, BranchAndForceGoInTheBodyAndTheResult) {
  ReplyJson("GET", kNotifications, Notes(Note("B4012", "Error")));
  auto result = Push({"p", "main", "", true, 0s, 0s});
  // The branch appears in the body because it is set; the push without one above sends force_build
  // alone.
  EXPECT_EQ(Sends("POST", kBuilds), (std::vector<Sent>{{"POST", kBuilds, R"({"branch":"main","force_build":true})"}}));
  EXPECT_EQ(Of(result).result,
            R"({"accepted":true,"branch":"main","force":true,"notifications":[{"code":"B4012","message":"m B4012",)"
            R"("type":"Error"}],"outcome":"rejected","project":"p"})");
}

// The build list stays at its default here, so the outcome comes from the notifications. One error
// among them means rejected, informational ones alone mean skipped, and none that count leaves it
// unknown.
TEST_F(PushBuildTest, NotificationsDecideWhenNoBuildShows) {
  struct Case {
    const char* name;
    std::string entries;
    std::string outcome;
    std::size_t kept;
  };
  // A notification counts if its code is a B followed by digits and nothing else. The last case
  // has four errors, but B, BX12, B12a and C123 all fail that test, so none is kept and none
  // rejects the push. In the first case the info entry is kept beside the error.
  const Case cases[] = {
      {"an error", Note("B4012", "Error") + "," + Note("B1", "info"), "rejected", 2},
      {"info only", Note("B100", "info"), "skipped_no_changes", 1},
      {"codes that are not about builds",
       Note("B", "error") + "," + Note("BX12", "error") + "," + Note("B12a", "error") + "," + Note("C123", "error"),
       "pending_unknown", 0},
  };
  for (const Case& c : cases) {
    ReplyJson("GET", kNotifications, Notes(c.entries));
    auto result = Push({"p", "main", "", false, 100ms, 20ms});
    ASSERT_TRUE(result.value) << c.name;
    EXPECT_EQ(result.value->GetOutcome(), c.outcome) << c.name;
    EXPECT_EQ(result.value->GetNotifications().size(), c.kept) << c.name;
  }
}

// A failed snapshot does not stop the push. With no names to compare, discovery goes by start
// time: 00:00:00.7 is after the push at 00:00:00.5, while 00:00:00.2 is before it although it
// falls in the same second. A build without a start time is not counted.
TEST_F(PushBuildTest, WithoutASnapshotOnlyBuildsStartedAfterThePushCount) {
  support::AnswerInTurn(
      fake, "GET", kBuilds,
      {Answer::Json(500, R"({"messages":[{"type":"error","message":"x"}]})"),
       Answer::Json(200, R"([{"name":"old","build_ts":"2025-12-31T00:00:00Z"},{"name":"undated"},)"
                         R"({"name":"same second","build_ts":"2026-01-01T00:00:00.2Z"},)"
                         R"({"name":"new","build_ts":"2026-01-01T00:00:00.7Z"}])")});
  auto result = Push({"p", "", "", false, 0s, 0s});
  ASSERT_TRUE(result.value);
  EXPECT_EQ(result.value->GetBuildNames(), std::vector<std::string>{"new"});
}

// Running out of time is a result, not an error. With a branch or commit the outcome stays open
// and is marked pending; with neither, the push is taken to have found no new commits.
TEST_F(PushBuildTest, TheWindowEndsWithoutAnything) {
  struct Case {
    std::string branch, commit;
    std::chrono::nanoseconds window;
    std::string want;
  };
  // The ending shared by the branch and commit messages; the push with neither has a text of its
  // own.
  const std::string advice =
      ". Either it is still being scheduled (clone and manifest collection can exceed the wait window), or there were "
      "no new changes and it was skipped. Poll vandrel_list_builds and re-check vandrel_get_project_notifications; "
      "set force to build anyway.";
  // A window of 0s stands for the default, as the 30s in the last message shows. The 120s window
  // is written 2m0s, the form FormatDuration gives.
  const Case cases[] = {
      {"main", "", 1s,
       R"({"accepted":true,"branch":"main","message":"No build registered for branch \"main\" within 1s)" + advice +
           R"(","outcome":"pending_unknown","pending":true,"project":"p"})"},
      {"", "abcdef1", 120s,
       R"({"accepted":true,"commit":"abcdef1","message":"No build registered for commit \"abcdef1\" within 2m0s)" +
           advice + R"(","outcome":"pending_unknown","pending":true,"project":"p"})"},
      {"", "", 0s,
       R"({"accepted":true,"message":"No build was scheduled within 30s. A push without a branch builds only branches )"
       R"(that have new commits; if none did, there is nothing to build. Push a specific branch and/or set force to )"
       R"(build anyway, or poll vandrel_list_builds to confirm (manifest collection can occasionally exceed the wait )"
       R"(window).","outcome":"skipped_no_changes","project":"p"})"},
  };
  for (const Case& c : cases) {
    auto result = Push({"p", c.branch, c.commit, false, c.window, 0s});
    EXPECT_EQ(Of(result).result, c.want);
    EXPECT_EQ(result.err.Message(), "");
  }
}

TEST_F(PushBuildTest, DiscoveryRequestsEndWithTheWindow) {
  // Real time: after the snapshot the build list is never answered in time, and the push still
  // returns at the window's end.
  support::AnswerInTurn(fake, "GET", kBuilds, {Answer::Json(200, "[]"), Answer{200, {}, "[]", 5s, ""}});
  auto started = std::chrono::steady_clock::now();
  auto result = PushBuild(ctx, *client, {"p", "main", "", false, 200ms, 20ms});
  // The delayed list answer takes 5s and the window 200ms. A limit of 3s leaves room for a slow
  // machine and still fails if the push waits for that answer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  ASSERT_TRUE(result.value);
  EXPECT_EQ(result.err.Message(), "");
  EXPECT_EQ(result.value->GetOutcome(), "pending_unknown");
}

// The text after the colon comes from the message in the 403 body. No result is given, since
// nothing was started that could be looked for.
TEST_F(PushBuildTest, ARefusedPushIsAnErrorWithoutDiscovery) {
  ReplyJson("POST", kBuilds, R"({"messages":[{"type":"error","message":"denied"}]})", 403);
  auto result = Push({"p", "main", "", false, 0s, 0s});
  EXPECT_EQ(Of(result).result, std::nullopt);
  EXPECT_EQ(result.err.Message(), "failed to push build: denied");
  EXPECT_EQ(SentFrom(0).size(), 2u);  // the snapshot and the push
}

// From one second up, the units run from the largest one needed down to seconds, zeros included,
// so 3600s is 1h0m0s. Below a second a single unit is used, with a fraction if needed: 1500us is
// 1.5ms. A minus sign stands once, in front of the whole.
TEST(FormatDuration, UnitLetters) {
  const std::pair<std::chrono::nanoseconds, std::string> cases[] = {
      {0s, "0s"},          {1s, "1s"},          {30s, "30s"},          {60s, "1m0s"},     {90s, "1m30s"},
      {120s, "2m0s"},      {200ms, "200ms"},    {1500ms, "1.5s"},      {3600s, "1h0m0s"}, {3725s, "1h2m5s"},
      {1500us, "1.5ms"},   {42ns, "42ns"},      {-90s, "-1m30s"},      {2us, "2µs"},
  };
  for (const auto& [duration, text] : cases) EXPECT_EQ(FormatDuration(duration), text) << text;
}

class Lifecycle : public ops_test::OnFake {};

TEST_F(Lifecycle, OnePostEachWithoutABody) {
  const std::string ok = R"({"messages":[{"message":"done","type":"info"}]})";
  const std::string kS = "/v1/pipeline/projects/p/stages/s";
  // Each row gives a label, the call, the request it should send, the platform's answer, the
  // expected result and the failure text. The last option reaches the query for start alone:
  // restart sends no query with it, and stop sends kill=false although it is true. The final three
  // rows are reads and use GET.
  const ops_test::PlainRow rows[] = {
      {"restart", [&] { return Of(RestartComponent(ctx, *client, {"p", "s", "c", true})); },
       {"POST", kC + "/restart", ""}, ok, ok, "failed to restart component"},
      {"start now", [&] { return Of(StartComponent(ctx, *client, {"p", "s", "c", true})); },
       {"POST", kC + "/start?now=true", ""}, ok, ok, "failed to start component"},
      {"start", [&] { return Of(StartComponent(ctx, *client, {"p", "s", "c", false})); },
       {"POST", kC + "/start?now=false", ""}, ok, ok, "failed to start component"},
      {"stop, never killing", [&] { return Of(StopComponent(ctx, *client, {"p", "s", "c", true})); },
       {"POST", kC + "/stop?kill=false", ""}, ok, ok, "failed to stop component"},
      {"suspend", [&] { return Of(SuspendStage(ctx, *client, {"p", "s"})); }, {"POST", kS + "/suspend", ""}, ok, ok,
       "failed to suspend stage"},
      {"resume", [&] { return Of(ResumeStage(ctx, *client, {"p", "s"})); }, {"POST", kS + "/resume", ""}, ok, ok,
       "failed to resume stage"},
      {"list components", [&] { return Of(ListComponents(ctx, *client, {"p", "s"})); },
       {"GET", kS + "/components", ""}, R"([{"name":"c","status":"deployed"}])", R"([{"name":"c","status":"deployed"}])",
       "failed to list components"},
      {"get component", [&] { return Of(GetComponent(ctx, *client, {"p", "s", "c"})); }, {"GET", kC, ""},
       R"({"name":"c","status":"deployed"})", R"({"name":"c","status":"deployed"})", "failed to get component"},
      {"component status", [&] { return Of(GetComponentStatus(ctx, *client, {"p", "s", "c"})); },
       {"GET", kC + "/status", ""}, R"({"instances":[],"name":"c","status":"running"})",
       R"({"instances":[],"name":"c","status":"running"})", "failed to get component status"},
  };
  RunPlain(rows);
}

}  // namespace
