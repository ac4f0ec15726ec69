// restart, start and stop component, suspend and resume stage: one POST each, always with the
// switches of start and stop, the success line, raw output and the failures.

#include "change_fixture.hpp"

namespace {

using blackbox::ChangeCommands;
using testing::HasSubstr;

using LifecycleCommands = ChangeCommands;

// The component's path below /v1, used both to script the answer and to build the expected call.
// Its p1, st and web must match the -p, -s and name arguments of the cases.
const std::string kWebComponent = "/pipeline/projects/p1/stages/st/components/web";

TEST_F(LifecycleCommands, OnePostAndTheSuccessLine) {
  struct Case {
    std::vector<std::string> args;
    std::string path;  // below /v1, without the query
    // The request as recorded, with its query. Start with and without --now shares one path, so
    // only now=true or now=false in this string tells the two apart; kill does the same for stop.
    std::string call;
    std::string out;
  } cases[] = {
      {{"restart", "component", "web", "-p", "p1", "-s", "st"},
       kWebComponent + "/restart",
       "POST /v1" + kWebComponent + "/restart",
       " SUCCESS  Component 'web' restarted successfully\n"},
      {{"start", "component", "web", "-p", "p1", "-s", "st"},
       kWebComponent + "/start",
       "POST /v1" + kWebComponent + "/start?now=false",
       " SUCCESS  Component 'web' has been started\n"},
      {{"start", "component", "web", "-p", "p1", "-s", "st", "--now"},
       kWebComponent + "/start",
       "POST /v1" + kWebComponent + "/start?now=true",
       " SUCCESS  Component 'web' has been started\n"},
      {{"stop", "component", "web", "-p", "p1", "-s", "st"},
       kWebComponent + "/stop",
       "POST /v1" + kWebComponent + "/stop?kill=false",
       " SUCCESS  Component 'web' has been stopped\n"},
      {{"stop", "component", "web", "-p", "p1", "-s", "st", "--kill"},
       kWebComponent + "/stop",
       "POST /v1" + kWebComponent + "/stop?kill=true",
       " SUCCESS  Component 'web' has been killed\n"},
      {{"suspend", "stage", "dev", "-p", "p1"},
       "/pipeline/projects/p1/stages/dev/suspend",
       "POST /v1/pipeline/projects/p1/stages/dev/suspend",
       " SUCCESS  Stage 'dev' suspended successfully\n"},
      {{"resume", "stage", "dev", "-p", "p1"},
       "/pipeline/projects/p1/stages/dev/resume",
       "POST /v1/pipeline/projects/p1/stages/dev/resume",
       " SUCCESS  Stage 'dev' resumed successfully\n"},
  };
  for (const Case& c : cases) {
    // An empty 200 and a 204 both mean done.
    for (support::Answer answer : {blackbox::NoContent(), support::Answer{200, {}, "", {}, ""}}) {
      // The answer has to be in place before Run. The path carries no query, so both start cases
      // are served by the same entry.
      Reply("POST", c.path, answer);
      // Requests pile up across the passes, so the check below is on growth by one: seven cases
      // with two answers each end at fourteen.
      size_t before = platform.Requests().size();
      auto result = Run(c.args);
      EXPECT_EQ(result.exitCode, 0) << c.call << result.err;
      EXPECT_EQ(result.out, c.out) << c.call;
      auto calls = Calls();
      // ASSERT rather than EXPECT, because back() on an empty list is undefined. A mismatch ends
      // the whole test, and the remaining cases do not run.
      ASSERT_EQ(calls.size(), before + 1) << c.call;
      EXPECT_EQ(calls.back(), c.call);
    }
  }
}

// An empty messages list still counts as success, unlike the filled one in the next test. Keys are
// printed in alphabetical order, so messages comes first although the answer starts with type.
TEST_F(LifecycleCommands, RawOutputIsTheEnvelopeAndNoSuccessLine) {
  Reply("POST", "/pipeline/projects/p1/stages/dev/resume", 200, R"({"type":"x","messages":[]})");
  auto result = Run({"resume", "stage", "dev", "-p", "p1", "-o", "json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, R"({"messages":[],"type":"x"})"
                        "\n");
}

TEST_F(LifecycleCommands, AnswersWithMessagesEndWithStatusOne) {
  struct Case {
    support::Answer answer;
    std::string out;
  } cases[] = {
      {blackbox::ErrorEnvelope(500, "nope"), "  ERROR   Failed to stop component: nope\n"},
      // The platform's own words replace the success line, and the run still counts as failed.
      {support::Answer::Json(200, R"({"messages":[{"type":"ok","message":"done"}]})"), " SUCCESS  done\n"},
  };
  for (const Case& c : cases) {
    Reply("POST", kWebComponent + "/stop", c.answer);
    auto result = Run({"stop", "component", "web", "-p", "p1", "-s", "st"});
    EXPECT_EQ(result.exitCode, 1) << c.out;
    // The error text is expected in result.out, whereas the command line faults of the next test
    // are looked for in result.err.
    EXPECT_EQ(result.out, c.out);
  }
}

TEST_F(LifecycleCommands, CommandLineFaultsSendNothing) {
  struct Case {
    std::vector<std::string> args;
    // Only a fragment of result.err, since HasSubstr leaves the text around it open.
    std::string err;
  } cases[] = {
      {{"restart", "component", "-p", "p1", "-s", "st"}, "accepts 1 arg(s), received 0"},
      {{"suspend", "stage", "dev"}, "required flag(s) \"project\" not set"},
      {{"start", "component", "web", "-p", "p1"}, "required flag(s) \"stage\" not set"},
  };
  for (const Case& c : cases) {
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.err;
    EXPECT_THAT(result.err, HasSubstr(c.err));
  }
  // Argument count and flags are in order here, so the refusal is about the name itself. In a URL
  // path ".." means the parent, so components/../restart would resolve to stages/st/restart.
  auto dots = Run({"restart", "component", "..", "-p", "p1", "-s", "st"});
  EXPECT_EQ(dots.exitCode, 1);
  EXPECT_EQ(dots.out, "  ERROR   Invalid value \"..\" for <component>: \".\" and \"..\" are not names\n");
  // Checked once at the end, which covers the three runs of the loop as well as this one.
  EXPECT_TRUE(platform.Requests().empty());
}

}  // namespace
