// The auto-build webhook and the auto-release rules, changed by read-modify-write.

#include <gtest/gtest.h>

#include "on_fake.hpp"
#include "operations/automation.hpp"

namespace {

using ops_test::Of;
using ops_test::Sent;
using namespace operations;

const std::string kHook = "/v1/pipeline/projects/p/webhooks/build";
const std::string kRules = "/v1/pipeline/projects/p/stages/s/continuous-delivery";
const std::string kWebhook = R"({"endpoint":"https://h.example/x","secret":"s3"})";
const std::string kSaved = R"({"messages":[{"message":"saved","type":"info"}]})";
// What a successful SetAutoRelease returns: it is made from the status of the PUT's answer, not
// from the messages in its body.
const std::string kStatus200 = R"({"status":"200 OK","status_code":200})";

class Automation : public ops_test::OnFake {};

// A 404 is an ordinary outcome here: neither a result nor an error, so callers must look at the
// result too. Another error status, such as 403, stays an error and takes its text from the
// messages in the body.
TEST_F(Automation, GetAutoBuildTakesNotFoundAsNoWebhook) {
  Reply("GET", kHook, support::Answer{404, {}, "", {}, ""});
  auto none = Of(GetAutoBuild(ctx, *client, {"p"}));
  EXPECT_EQ(none.error, "");
  EXPECT_EQ(none.result, std::nullopt);

  ReplyJson("GET", kHook, kWebhook);
  EXPECT_EQ(Of(GetAutoBuild(ctx, *client, {"p"})).result, kWebhook);

  ReplyJson("GET", kHook, R"({"messages":[{"type":"error","message":"denied"}]})", 403);
  EXPECT_EQ(Of(GetAutoBuild(ctx, *client, {"p"})).error, "failed to get auto-build: denied");
}

// The webhook is read before anything is created. If one exists and renew is false, the call ends
// after that read; a 404 or renew lets the POST follow, and its answer is the result.
TEST_F(Automation, AddAutoBuild) {
  ReplyJson("POST", kHook, kWebhook);
  struct Case {
    const char* name;
    bool exists, renew;
    std::string error;
  };
  const Case cases[] = {
      {"none yet", false, false, ""},
      {"exists, no renew", true, false,
       "an auto-build configuration already exists for this project; set renew_secret to rotate its secret"},
      {"exists, renew", true, true, ""},
  };
  for (const Case& c : cases) {
    if (c.exists) ReplyJson("GET", kHook, kWebhook);
    else Reply("GET", kHook, support::Answer{404, {}, "", {}, ""});
    // Taken just before the call, so that SentFrom(mark) holds the requests of this case alone.
    std::size_t mark = Mark();
    auto got = Of(AddAutoBuild(ctx, *client, {"p"}, c.renew));
    EXPECT_EQ(got.error, c.error) << c.name;
    // The read is expected in each case and the POST only on success. Comparing whole lists checks
    // the order as well, and that nothing else was sent.
    std::vector<Sent> want{{"GET", kHook, ""}};
    if (c.error.empty()) {
      want.push_back({"POST", kHook, ""});
      EXPECT_EQ(got.result, kWebhook) << c.name;
    }
    EXPECT_EQ(SentFrom(mark), want) << c.name;
  }
  // The last case left an existing webhook as the answer to the read. It has to be a 404 again, or
  // the call would stop at "already exists" and never reach the failing POST.
  ReplyJson("POST", kHook, R"({"messages":[{"type":"error","message":"no repo"}]})", 400);
  Reply("GET", kHook, support::Answer{404, {}, "", {}, ""});
  EXPECT_EQ(Of(AddAutoBuild(ctx, *client, {"p"}, false)).error, "failed to create auto-build: no repo");
}

// One row for both tests below. The removal test does not use `active`; it passes true for each
// row.
struct RuleCase {
  const char* name;
  std::string rules;  // the list read
  std::string branch;
  // As an option, an absent and an empty config mean the same. In a rule that was read they differ
  // when setting but are alike when removing.
  std::optional<std::string> config;
  bool active;
  std::string written;  // the list written; empty: no write
  std::string error;
};

// The whole list is read, one rule is changed or appended, and the whole list is written back, so
// the PUT must carry the other rules and their unknown keys unchanged. With config "c" and the
// list [{"active":true,"branch":"main"}], no rule has both values, so one is appended. Where two
// rules match, the first alone changes.
TEST_F(Automation, SetAutoRelease) {
  const RuleCase cases[] = {
      {"existing rule without config: only active changes, extra keys stay",
       R"([{"active":false,"branch":"main","x":{"y":1}},{"active":false,"branch":"dev"}])", "main", std::nullopt, true,
       R"([{"active":true,"branch":"main","x":{"y":1}},{"active":false,"branch":"dev"}])", ""},
      {"empty config is no config: a new rule without the key", "[]", "main", "", true,
       R"([{"active":true,"branch":"main"}])", ""},
      {"a rule whose config is empty is not the rule without one", R"([{"active":false,"branch":"main","config":""}])",
       "main", std::nullopt, true, R"([{"active":false,"branch":"main","config":""},{"active":true,"branch":"main"}])",
       ""},
      {"with config, the first matching rule",
       R"([{"active":true,"branch":"main"},{"active":true,"branch":"main","config":"c"},{"active":true,"branch":"main","config":"c"}])",
       "main", "c", false,
       R"([{"active":true,"branch":"main"},{"active":false,"branch":"main","config":"c"},{"active":true,"branch":"main","config":"c"}])",
       ""},
      {"with config, a new rule", R"([{"active":true,"branch":"main"}])", "main", "c", true,
       R"([{"active":true,"branch":"main"},{"active":true,"branch":"main","config":"c"}])", ""},
      {"branch is case-sensitive", R"([{"active":true,"branch":"Main"}])", "main", std::nullopt, false,
       R"([{"active":true,"branch":"Main"},{"active":false,"branch":"main"}])", ""},
      {"no branch", "[]", "", std::nullopt, true, "", "a branch is required"},
  };
  ReplyJson("PUT", kRules, kSaved);
  for (const RuleCase& c : cases) {
    ReplyJson("GET", kRules, c.rules);
    std::size_t mark = Mark();
    auto got = Of(SetAutoRelease(ctx, *client, {"p", "s", c.branch, c.config, c.active}));
    EXPECT_EQ(got.error, c.error) << c.name;
    // Stays empty for the row without a branch: that is refused before even the list is read.
    std::vector<Sent> want;
    if (c.error.empty()) {
      want = {{"GET", kRules, ""}, {"PUT", kRules, c.written}};
      EXPECT_EQ(got.result, kStatus200) << c.name;
    }
    EXPECT_EQ(SentFrom(mark), want) << c.name;
  }
}

// Removal takes out the matching rules, not just the first. Without a config, both the rule with
// "config":"" and the one lacking the key go, so the three rules of the second row shrink to the
// one with "c". Setting is stricter and does not take a rule with an empty config for the one
// without.
TEST_F(Automation, RemoveAutoRelease) {
  const RuleCase cases[] = {
      {"the last rule leaves an empty list", R"([{"active":true,"branch":"main"}])", "main", std::nullopt, false, "[]",
       ""},
      {"without config it takes an empty config too",
       R"([{"active":true,"branch":"main","config":""},{"active":true,"branch":"main","config":"c"},{"active":true,"branch":"main"}])",
       "main", std::nullopt, false, R"([{"active":true,"branch":"main","config":"c"}])", ""},
      {"with config only that one", R"([{"active":true,"branch":"main","config":"c"},{"active":true,"branch":"main"}])",
       "main", "c", false, R"([{"active":true,"branch":"main"}])", ""},
      {"no match", R"([{"active":true,"branch":"dev"}])", "main", std::nullopt, false, "",
       R"(no auto-release found for branch "main")"},
      {"no match with config", R"([{"active":true,"branch":"main"}])", "main", "c", false, "",
       R"(no auto-release found for branch "main" with config "c")"},
      {"empty config counts as none", "[]", "main", "", false, "", R"(no auto-release found for branch "main")"},
  };
  ReplyJson("PUT", kRules, kSaved);
  for (const RuleCase& c : cases) {
    ReplyJson("GET", kRules, c.rules);
    std::size_t mark = Mark();
    auto got = Of(RemoveAutoRelease(ctx, *client, {"p", "s", c.branch, c.config, true}));
    EXPECT_EQ(got.error, c.error) << c.name;
    // Whether a rule matches is known only from the list, so the read is expected even on failure.
    // The write follows only if something was removed.
    std::vector<Sent> want{{"GET", kRules, ""}};
    if (c.error.empty()) want.push_back({"PUT", kRules, c.written});
    EXPECT_EQ(SentFrom(mark), want) << c.name;
  }
}

// The error names the step that failed: listing or updating. The body "{}" of the 500 has no
// messages, so the status line fills in, whereas the 400 gives its own message.
TEST_F(Automation, FailuresOfTheReadAndTheWrite) {
  ReplyJson("GET", kRules, "{}", 500);
  EXPECT_EQ(Of(SetAutoRelease(ctx, *client, {"p", "s", "main", std::nullopt, true})).error,
            "failed to list auto-releases: 500 Internal Server Error");
  ReplyJson("GET", kRules, "[]");
  ReplyJson("PUT", kRules, R"({"messages":[{"type":"error","message":"bad config"}]})", 400);
  EXPECT_EQ(Of(SetAutoRelease(ctx, *client, {"p", "s", "main", "c", true})).error,
            "failed to update auto-releases: bad config");

  // Names that cannot be path segments are refused before the first read. In a URL path ".." steps
  // up a level and would address something else.
  std::size_t mark = Mark();
  EXPECT_EQ(Of(RemoveAutoRelease(ctx, *client, {"p", "..", "main", std::nullopt, true})).error,
            "path parameter stage must not be \"..\"");
  EXPECT_EQ(Of(AddAutoBuild(ctx, *client, {""}, true)).error, "path parameter project must not be empty");
  EXPECT_TRUE(SentFrom(mark).empty());
}

}  // namespace
