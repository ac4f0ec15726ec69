// The auto-build and auto-release tools: the webhook that may be absent, the secret that is only
// rotated on request, and the rules read, changed and written back whole.

#include <gtest/gtest.h>

#include "tool_session.hpp"

namespace {

using mcp_test::Text;
using nlohmann::json;
using support::Answer;

// The webhook has one address per project, so the read, the creation and the removal below differ
// in the method alone.
constexpr const char* kWebhook = "/v1/pipeline/projects/p/webhooks/build";
// The rules of a stage are one document at this address: read with GET and replaced whole with
// PUT.
constexpr const char* kRules = "/v1/pipeline/projects/p/stages/s/continuous-delivery";
constexpr const char* kHook = R"({"endpoint":"/hooks/b/1","secret":"S3CRET"})";
using mcp_test::kFailure;

class AutomationToolsTest : public mcp_test::ToolSession {};

// Only the 404 means "no webhook" and gives a null result; a 500 stays an error, so an outage is
// not mistaken for a project without auto-build.
TEST_F(AutomationToolsTest, TheWebhookIsNullWhenNoneIsConfigured) {
  fake.Script("GET", kWebhook, Answer::Json(404, kFailure));
  EXPECT_EQ(Structured(Call("vandrel_get_auto_build", R"({"project":"p"})")), json::parse(R"({"webhook":null})"));
  // Scripting the same route again takes over from the earlier answer, which lets one test walk
  // through several server states.
  fake.Script("GET", kWebhook, Answer::Json(200, kHook));
  EXPECT_EQ(Structured(Call("vandrel_get_auto_build", R"({"project":"p"})")), json({{"webhook", json::parse(kHook)}}));
  fake.Script("GET", kWebhook, Answer::Json(500, kFailure));
  EXPECT_EQ(ErrorText(Call("vandrel_get_auto_build", R"({"project":"p"})")), "failed to get auto-build: x");

  // The removal answers 204 without a body, so the tool reports the status line and code in place
  // of content.
  fake.Script("DELETE", kWebhook, Answer{204, {}, "", {}, ""});
  EXPECT_EQ(Structured(Call("vandrel_remove_auto_build", R"({"project":"p"})")),
            json::parse(R"({"result":{"status":"204 No Content","status_code":204}})"));
  EXPECT_EQ(fake.Last().method, "DELETE");
}

TEST_F(AutomationToolsTest, AnExistingWebhookIsMadeAgainOnlyWithRenewSecret) {
  fake.Script("GET", kWebhook, Answer::Json(200, kHook));
  fake.Script("POST", kWebhook, Answer::Json(200, R"({"endpoint":"/hooks/b/2","secret":"N3W"})"));
  // Leaving renew_secret out and sending false must act alike.
  for (const char* arguments : {R"({"project":"p"})", R"({"project":"p","renew_secret":false})"}) {
    EXPECT_EQ(ErrorText(Call("vandrel_add_auto_build", arguments)),
              "an auto-build configuration already exists for this project; set renew_secret to rotate its secret");
    // The last request being the GET shows that no POST followed, so the stored secret was not
    // rotated.
    EXPECT_EQ(fake.Last().method, "GET") << arguments;
  }
  EXPECT_EQ(Structured(Call("vandrel_add_auto_build", R"({"project":"p","renew_secret":true})")),
            json::parse(R"({"webhook":{"endpoint":"/hooks/b/2","secret":"N3W"}})"));
  EXPECT_EQ(fake.Last().method, "POST");

  // With a 404 on the read there is no secret to lose, and the same call without renew_secret goes
  // on to create the webhook.
  fake.Script("GET", kWebhook, Answer::Json(404, "{}"));
  EXPECT_EQ(Structured(Call("vandrel_add_auto_build", R"({"project":"p"})"))["webhook"]["secret"], "N3W");
}

TEST_F(AutomationToolsTest, ListAutoReleasesReturnsTheRulesAsStored) {
  // The field "x" is unknown to the tools and the first rule has no config; both must come back
  // exactly so, with nothing dropped or filled in.
  const char* rules = R"([{"branch":"main","active":true,"x":1},{"branch":"dev","config":"c","active":false}])";
  fake.Script("GET", kRules, Answer::Json(200, rules));
  EXPECT_EQ(Structured(Call("vandrel_list_auto_releases", R"({"project":"p","stage":"s"})")),
            json({{"auto_releases", json::parse(rules)}}));
  fake.Script("GET", kRules, Answer::Json(500, kFailure));
  EXPECT_EQ(ErrorText(Call("vandrel_list_auto_releases", R"({"project":"p","stage":"s"})")),
            "failed to list auto-releases: x");
}

// `disabled` arrives as the rule's inverted active flag, an empty `config` as none at all; remove
// never looks at the flag.
TEST_F(AutomationToolsTest, RuleChangesWriteTheWholeListBack) {
  // One PUT answer serves the whole table; the GET is scripted again for each case with that
  // case's current rules.
  fake.Script("PUT", kRules, Answer{200, {}, "", {}, ""});
  struct Case {
    const char* tool;
    const char* arguments;
    const char* current;
    const char* put;  // nullptr: refused, with `error`, and nothing written
    const char* error;
  };
  // The extra field "x" shows whether a rewrite keeps what the tool does not know.
  const char* mainRule = R"([{"branch":"main","active":false,"x":1}])";
  // A rule is found by branch and config together. Setting "main" with an empty config beside a
  // stored "main" with config "c" finds no match, so a second rule is appended; setting "main" on
  // a rule without config changes its active flag in place. Removal uses the same pair: given both
  // rules and an empty config it deletes the one without config and keeps the one with "c".
  const Case cases[] = {
      {"vandrel_set_auto_release", R"({"project":"p","stage":"s","branch":"main"})", mainRule,
       R"([{"active":true,"branch":"main","x":1}])", nullptr},
      {"vandrel_set_auto_release", R"({"project":"p","stage":"s","branch":"main","disabled":true})",
       R"([{"branch":"main","active":true,"x":1}])", R"([{"active":false,"branch":"main","x":1}])", nullptr},
      {"vandrel_set_auto_release", R"({"project":"p","stage":"s","branch":"main","config":""})",
       R"([{"branch":"main","config":"c","active":true}])",
       R"([{"branch":"main","config":"c","active":true},{"branch":"main","active":true}])", nullptr},
      {"vandrel_set_auto_release", R"({"project":"p","stage":"s","branch":"main","config":"c"})", mainRule,
       R"([{"active":false,"branch":"main","x":1},{"branch":"main","config":"c","active":true}])", nullptr},
      {"vandrel_remove_auto_release", R"({"project":"p","stage":"s","branch":"main"})", mainRule, "[]", nullptr},
      {"vandrel_remove_auto_release", R"({"project":"p","stage":"s","branch":"main","config":""})",
       R"([{"branch":"main","config":"c","active":true},{"branch":"main","active":true}])",
       R"([{"branch":"main","config":"c","active":true}])", nullptr},
      {"vandrel_remove_auto_release", R"({"project":"p","stage":"s","branch":"dev"})", mainRule, nullptr,
       R"(no auto-release found for branch "dev")"},
      {"vandrel_remove_auto_release", R"({"project":"p","stage":"s","branch":"main","config":"c"})", mainRule,
       nullptr, R"(no auto-release found for branch "main" with config "c")"},
      {"vandrel_set_auto_release", R"({"project":"p","stage":"s","branch":""})", mainRule, nullptr,
       "a branch is required"},
      {"vandrel_remove_auto_release", R"({"project":"p","stage":"s","branch":""})", mainRule, nullptr,
       "a branch is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    fake.Script("GET", kRules, Answer::Json(200, c.current));
    // The fake keeps its requests across the cases, so each case counts from here.
    std::size_t before = fake.Requests().size();
    json result = Call(c.tool, c.arguments);
    std::vector<support::RecordedRequest> sent = fake.Requests();
    if (!c.put) {
      EXPECT_EQ(ErrorText(result), c.error);
      // A refusal may come before or after the rules are read, so GETs are allowed here; a write
      // is not.
      for (std::size_t i = before; i < sent.size(); ++i) EXPECT_EQ(sent[i].method, "GET");
      continue;
    }
    EXPECT_EQ(Structured(result), json::parse(R"({"result":{"status":"200 OK","status_code":200}})"));
    // A change is exactly one read and one write. The check must stop the test here if it fails,
    // as the lines below take the last request to be the PUT.
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_EQ(sent.back().method, "PUT");
    // Comparing parsed values leaves the order of keys within an object free, while the order of
    // the rules still counts.
    EXPECT_EQ(json::parse(sent.back().body), json::parse(c.put));
  }

  // When the write itself fails, the error speaks of updating, not of listing.
  fake.Script("GET", kRules, Answer::Json(200, mainRule));
  fake.Script("PUT", kRules, Answer::Json(400, kFailure));
  EXPECT_EQ(ErrorText(Call("vandrel_set_auto_release", R"({"project":"p","stage":"s","branch":"main"})")),
            "failed to update auto-releases: x");
}

}  // namespace
