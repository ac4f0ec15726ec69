// "add/remove auto-build" and "add/remove auto-release" against the fake platform: what is read
// and written on the wire, the lines printed, and the failed reads that write nothing.

#include "add_remove_fixture.hpp"

namespace {

using addremove::AddRemove;
using support::Answer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Drives the built program through tables of cases: a scripted answer to the read, the flags, then
// the expected exit code, writes and printed text. The commands read first and let that answer
// decide whether a POST, PUT or DELETE follows, so the write is scripted even where none may
// happen and the request log shows the difference. The webhook tests treat the configuration as
// one object that exists or not, while the release tests treat it as a list that is read, edited
// and put back whole. Reset() has to come before Script() in a loop, as the log and the scripts
// belong to one case.
constexpr const char* kHook = "/v1/pipeline/projects/p1/webhooks/build";
constexpr const char* kRules = "/v1/pipeline/projects/p1/stages/dev/continuous-delivery";

using AutoBuild = AddRemove;

// The answer to the GET decides: 200 means a webhook exists and is replaced only with
// --renew-secret, 404 means none and leads to the POST, and another status ends with exit code 1
// even when the flag is given. Declining to replace an existing webhook prints an ERROR line yet
// exits with 0.
TEST_F(AutoBuild, AddCreatesOnlyWithoutWebhookOrWhenRenewing) {
  struct Case {
    const char* name;
    Answer read;
    std::vector<std::string> args;
    int exit;
    std::vector<std::string> writes;
    std::string out;
  } cases[] = {
      {"existing, kept", Answer::Json(200, R"({"endpoint":"/hooks/x","secret":"s"})"), {}, 0, {},
       "  ERROR   There is already an auto-build configuration for project 'p1'\n"
       " INFO  Use the --renew-secret flag to generate a new secret\n"},
      {"existing, renewed", Answer::Json(200, R"({"endpoint":"/hooks/x","secret":"s"})"), {"--renew-secret"}, 0,
       {"POST /v1/pipeline/projects/p1/webhooks/build"}, " SUCCESS  Auto-Build for project 'p1' available:\n"},
      {"none yet", Answer::Json(404, ""), {}, 0, {"POST /v1/pipeline/projects/p1/webhooks/build"},
       " SUCCESS  Auto-Build for project 'p1' available:\n"},
      // Any other failed read keeps the secret that may exist.
      {"read refused", Answer::Json(500, R"({"messages":[{"type":"error","message":"boom"}]})"), {"--renew-secret"}, 1,
       {}, "  ERROR   Failed to get auto-build: boom\n"},
      {"read failed without envelope", Answer{503, {}, "", {}, ""}, {}, 1, {},
       "  ERROR   Failed to get auto-build: 503 Service Unavailable\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kHook, c.read);
    // Scripted for the cases that must not write as well, so a stray POST would succeed and show
    // up in Writes() instead of hiding behind a failed request.
    platform.Script("POST", kHook, Answer::Json(201, R"({"endpoint":"/hooks/x","secret":"s2"})"));
    std::vector<std::string> args{"add", "auto-build", "-p", "p1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, c.exit) << c.name << result.out;
    EXPECT_EQ(Writes(), c.writes) << c.name;
    // Just the beginning is compared, because a successful add goes on to print a table after its
    // first line; the next test looks into that table.
    EXPECT_THAT(result.out, testing::StartsWith(c.out)) << c.name;
  }
}

TEST_F(AutoBuild, TableJoinsEndpointAndPathAsTheyStand) {
  // The request paths go out as built too: after "/v1/" comes "/pipeline".
  program.WriteConfig({{"active_config", "default"}, {"configs", {{"default", {{"endpoint", Endpoint() + "/"}}}}}});
  // kHook + 3 skips the three characters of "/v1" and leaves "/pipeline/...", so the scripted path
  // is "/v1//pipeline/...". The double slash comes from the configured endpoint, which ends in "/"
  // here, and a client that tidied it up would miss this script.
  platform.Script("GET", std::string("/v1/") + (kHook + 3), Answer::Json(404, ""));
  platform.Script("POST", std::string("/v1/") + (kHook + 3), Answer::Json(201, R"({"endpoint":"/hooks/x","secret":"s2"})"));
  auto result = Run({"add", "auto-builds", "-p", "p1"});
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // Endpoint() ends in "/v1", the configuration adds "/" and the answer's path starts with "/",
  // which gives "/v1//hooks/x" in the cell. The plural "auto-builds" used above is accepted as the
  // same command.
  EXPECT_THAT(result.out, HasSubstr("| " + Endpoint() + "//hooks/x | s2"));
  EXPECT_THAT(result.out, HasSubstr("| endpoint"));
  // The last request is the POST, and it carries no body: the platform is asked to create a
  // webhook without being told anything about it.
  EXPECT_TRUE(platform.Last().body.empty());

  // The scripts set above serve this second run too. With JSON output the answer is printed as one
  // compact line, without the success line and with the endpoint left as the bare path, not joined
  // to the platform's address as in the table.
  auto raw = Run({"add", "auto-build", "-p", "p1", "-o", "json"});
  EXPECT_EQ(raw.out, "{\"endpoint\":\"/hooks/x\",\"secret\":\"s2\"}\n");
}

// The DELETE goes out only after a read answered with 200. A 404 is no error here, just a warning
// with exit code 0, while a 403 gives exit code 1 and leaves the webhook alone.
TEST_F(AutoBuild, Remove) {
  struct Case {
    const char* name;
    Answer read;
    int exit;
    std::vector<std::string> writes;
    std::string out;
  } cases[] = {
      {"exists", Answer::Json(200, R"({"endpoint":"/hooks/x","secret":"s"})"), 0,
       {"DELETE /v1/pipeline/projects/p1/webhooks/build"},
       " SUCCESS  Auto-Build configuration for project 'p1' has been removed\n"},
      {"none", Answer::Json(404, ""), 0, {}, " WARNING  There is no auto-build configuration for project 'p1'\n"},
      {"read refused", Answer::Json(403, R"({"messages":[{"type":"error","message":"denied"}]})"), 1, {},
       "  ERROR   Failed to get auto-build: denied\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kHook, c.read);
    platform.Script("DELETE", kHook, Answer{204, {}, "", {}, ""});
    auto result = Run({"remove", "auto-build", "-p", "p1"});
    EXPECT_EQ(result.exitCode, c.exit) << c.name;
    EXPECT_EQ(Writes(), c.writes) << c.name;
    // Compared in full, unlike the add test: nothing may follow the one line.
    EXPECT_EQ(result.out, c.out) << c.name;
  }
}

using AutoRelease = AddRemove;

// Unknown keys at every level, numbers of every form, a rule whose config is present but empty.
constexpr const char* kRuleList =
    R"([{"active":true,"branch":"main","config":"default","x_extra":{"big":12345678901234567890,"f":1.5,"n":3,"z":[]}},)"
    R"({"active":false,"branch":"dev"},)"
    R"({"active":true,"branch":"main","config":""}])";

// A rule is found by branch and config together, and a missing -c matches a rule that has no
// config key. In a match only "active" changes, to false with --disabled and to true without it;
// with no match a rule is appended. So "--branch dev" turns on the second rule in place, while
// "--branch main" alone finds neither the "default" rule nor the one with the empty config and
// becomes a fourth entry.
TEST_F(AutoRelease, AddChangesOnlyTheMatchedRule) {
  // The same bytes as the first element of kRuleList. Its big number is above the signed 64-bit
  // maximum 9223372036854775807 and would lose digits as a double, so a body equal to this text
  // proves that unknown numbers come through exactly.
  const std::string r1 =
      R"({"active":true,"branch":"main","config":"default","x_extra":{"big":12345678901234567890,"f":1.5,"n":3,"z":[]}})";
  // Differs from r1 in "active" alone; the unknown x_extra part has to survive the change.
  const std::string r1Off =
      R"({"active":false,"branch":"main","config":"default","x_extra":{"big":12345678901234567890,"f":1.5,"n":3,"z":[]}})";
  const std::string r2 = R"({"active":false,"branch":"dev"})";
  const std::string r3 = R"({"active":true,"branch":"main","config":""})";
  struct Case {
    std::vector<std::string> args;
    std::string body;
    std::string line;
  } cases[] = {
      // A present but empty config is not "no config": a new rule is appended.
      {{"--branch", "main"}, "[" + r1 + "," + r2 + "," + r3 + R"(,{"active":true,"branch":"main"}])",
       "Auto-Release for branch 'main' with config 'current (p1/dev)' has been added"},
      {{"--branch", "main", "-c", "default", "--disabled"}, "[" + r1Off + "," + r2 + "," + r3 + "]",
       "Auto-Release for branch 'main' with config 'default (p1/dev)' has been disabled"},
      {{"--branch", "main", "-c", "default"}, "[" + r1 + "," + r2 + "," + r3 + "]",
       "Auto-Release for branch 'main' with config 'default (p1/dev)' has been enabled"},
      {{"--branch", "dev"}, "[" + r1 + R"(,{"active":true,"branch":"dev"},)" + r3 + "]",
       "Auto-Release for branch 'dev' with config 'current (p1/dev)' has been enabled"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kRules, Answer::Json(200, kRuleList));
    platform.Script("PUT", kRules, Answer{204, {}, "", {}, ""});
    std::vector<std::string> args{"add", "auto-release", "-p", "p1", "-s", "dev"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.line << result.out;
    // WrittenBody() also demands exactly one write. The third case depends on that: its rule is
    // already active, and the unchanged list is still sent.
    EXPECT_EQ(WrittenBody(), c.body) << c.line;
    EXPECT_EQ(result.out, " SUCCESS  " + c.line + "\n");
  }
}

// Matching is wider here than in the add test: without -c a rule with an empty config counts as
// having none, so both forms go in one run. Unmatched rules keep their order and unknown keys, and
// removing the last rule writes "[]" by PUT. When nothing matches, an INFO line is printed, the
// exit code is 0 and no PUT is sent.
TEST_F(AutoRelease, Remove) {
  struct Case {
    std::string list;
    std::vector<std::string> args;
    std::optional<std::string> body;  // none: nothing written
    std::string out;
  } cases[] = {
      // Without a config both the rule without one and the one with an empty config go.
      {kRuleList, {"--branch", "main"},
       R"([{"active":true,"branch":"main","config":"default","x_extra":{"big":12345678901234567890,"f":1.5,"n":3,"z":[]}},{"active":false,"branch":"dev"}])",
       " SUCCESS  Auto-Release for branch 'main' (p1/dev) has been removed\n"},
      {kRuleList, {"--branch", "main", "-c", "default"},
       R"([{"active":false,"branch":"dev"},{"active":true,"branch":"main","config":""}])",
       " SUCCESS  Auto-Release for branch 'main' with config 'default' (p1/dev) has been removed\n"},
      {R"([{"active":false,"branch":"dev"}])", {"--branch", "dev"}, "[]",
       " SUCCESS  Auto-Release for branch 'dev' (p1/dev) has been removed\n"},
      {kRuleList, {"--branch", "x"}, std::nullopt, " INFO  No auto-release found for branch 'x'\n"},
      {kRuleList, {"--branch", "main", "-c", "c"}, std::nullopt,
       " INFO  No auto-release found for branch 'main' with config 'c'\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kRules, Answer::Json(200, c.list));
    platform.Script("PUT", kRules, Answer{204, {}, "", {}, ""});
    std::vector<std::string> args{"remove", "auto-releases", "-p", "p1", "-s", "dev"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 0) << c.out << result.out;
    EXPECT_EQ(result.out, c.out);
    // No expected body means no write at all, which WrittenBody() could not express, since it
    // fails without a write.
    if (c.body) {
      EXPECT_EQ(WrittenBody(), *c.body) << c.out;
    } else {
      EXPECT_THAT(Writes(), IsEmpty()) << c.out;
    }
  }
}

// Covers both places a run can fail: the read, after which no PUT may follow, and the PUT itself.
// Either gives exit code 1. The message ends with the envelope's text when there is one and with
// the status line otherwise, and for a refused write its wording depends on the verb.
TEST_F(AutoRelease, FailuresWriteNothing) {
  struct Case {
    const char* verb;
    Answer read;
    Answer write;
    std::string out;
  } cases[] = {
      // A stage that does not exist is a failed read like any other.
      {"add", Answer::Json(404, ""), Answer{204, {}, "", {}, ""}, "  ERROR   Failed to get auto-releases: 404 Not Found\n"},
      {"remove", Answer::Json(404, R"({"messages":[{"type":"error","message":"no stage"}]})"), Answer::Json(200, "{}"),
       "  ERROR   Failed to get auto-releases: no stage\n"},
      {"add", Answer::Json(200, kRuleList), Answer::Json(400, R"({"messages":[{"type":"error","message":"bad"}]})"),
       "  ERROR   Failed to update auto-release: bad\n"},
      {"remove", Answer::Json(200, kRuleList), Answer::Json(400, R"({"messages":[{"type":"error","message":"bad"}]})"),
       "  ERROR   Failed to update auto-releases: bad\n"},
  };
  for (const Case& c : cases) {
    platform.Reset();
    platform.Script("GET", kRules, c.read);
    platform.Script("PUT", kRules, c.write);
    auto result = Run({c.verb, "auto-release", "-p", "p1", "-s", "dev", "--branch", "main"});
    EXPECT_EQ(result.exitCode, 1) << c.out;
    EXPECT_EQ(result.out, c.out);
    // The two cases whose read succeeds do send their PUT and have it refused, so an empty list of
    // writes is expected just for the failed reads.
    if (c.read.status != 200) {
      EXPECT_THAT(Writes(), IsEmpty()) << c.out;
    }
  }
}

TEST_F(AutoRelease, ParserRefusalsSendNothing) {
  // Each command line lacks one required option: first --branch, then -s, then -p. The first
  // vector names its type because the element type of the list cannot be deduced from bare braces.
  for (std::vector<std::string> args : {std::vector<std::string>{"add", "auto-release", "-p", "p1", "-s", "dev"},
                                        {"remove", "auto-release", "-p", "p1", "--branch", "main"},
                                        {"add", "auto-release", "-s", "dev", "--branch", "main"}}) {
    auto result = Run(args);
    EXPECT_EQ(result.exitCode, 1) << args.back();
  }
  // There is no Reset() between the runs, so this covers all three, and it counts reads as well as
  // writes.
  EXPECT_THAT(platform.Requests(), IsEmpty());
}

}  // namespace
