// The backup, log, notification and validation tools: what each sends, what it returns, what it
// refuses before any request.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/answers_in_turn.hpp"
#include "support/fake_clock.hpp"
#include "support/scoped_env.hpp"
#include "tool_session.hpp"
#include "utils/formats/base64.hpp"

namespace {

using mcp_test::Text;
using nlohmann::json;
using support::Answer;
using namespace std::chrono_literals;

using mcp_test::kFailure;
using mcp_test::kStagePath;
// The two backups differ in name, display name and time, and the newer one carries the very moment
// at which the fake clock starts.
constexpr const char* kOld = R"({"name":"old","display_name":"a","backup_ts":"2026-01-01T00:00:00Z"})";
constexpr const char* kNew = R"({"name":"new","display_name":"nightly","backup_ts":"2026-01-01T00:10:00Z"})";
constexpr const char* kStarted = R"({"messages":[{"type":"ok","message":"backup started"}]})";

class BackupToolsTest : public mcp_test::ToolSession {
 protected:
  const mcp::Schema& Schema(const std::string& tool) { return server->Tools().at(tool).inputSchema; }
  // The session's context on a fake clock at 2026-01-01T00:10:00Z.
  std::shared_ptr<support::FakeClock> UseFakeClock() {
    // 1767226200 is 2026-01-01T00:10:00Z, the base for the relative times expected below.
    auto [timed, clock] = support::WithFakeClock(vandrel::Context(), vandrel::Timestamp::FromUnix(1767226200));
    sessionCtx = timed;
    // A session opened earlier would go on with the old context, so it is dropped and later calls
    // run on the fake clock.
    session.reset();
    return clock;
  }
  std::string Backups() const { return kStagePath + "/backups"; }
};

TEST_F(BackupToolsTest, SchemasBoundTheirIntegersAndShareTheBackupInput) {
  for (const char* tool : {"vandrel_get_component_logs", "vandrel_get_stage_logs", "vandrel_get_build_logs",
                           "vandrel_get_project_notifications"}) {
    json size = Schema(tool)["properties"]["size"];
    EXPECT_EQ(size["type"], "integer") << tool;
    // The bounds are those of a signed 32-bit integer. The suffix gives the literal a 64-bit type,
    // because 2147483648 does not fit in an int before the minus sign is applied.
    EXPECT_EQ(size["minimum"], -2147483648LL) << tool;
    EXPECT_EQ(size["maximum"], 2147483647) << tool;
  }
  EXPECT_EQ(Schema("vandrel_get_project_notifications")["properties"]["from"]["maximum"], 2147483647);
  EXPECT_EQ(Schema("vandrel_get_build_logs")["required"], json({"project", "build"}));
  // Both tools take the same three inputs, so the description has to fit reading as well as
  // restoring.
  for (const char* tool : {"vandrel_get_backup", "vandrel_restore_backup"}) {
    EXPECT_EQ(Schema(tool)["properties"]["backup"]["description"], "name of the backup to retrieve or restore");
    EXPECT_EQ(Schema(tool)["required"], json({"project", "stage", "backup"}));
  }

  // The three faults are a size above 2147483647, a size that is not whole, and a property the
  // schema does not list.
  const char* refused[] = {
      R"({"project":"p","stage":"s","component":"c","size":3000000000})",
      R"({"project":"p","stage":"s","component":"c","size":1.5})",
      R"({"project":"p","stage":"s","component":"c","follow":true})",
  };
  for (const char* arguments : refused) {
    // Searching backwards from position 0 can match only at the start, so 0 means "begins with".
    // The rest of the validator's wording is left open.
    EXPECT_EQ(ErrorText(Call("vandrel_get_component_logs", arguments)).rfind("validating \"arguments\": ", 0), 0u)
        << arguments;
  }
  // -2147483649 is one below the smallest value allowed.
  EXPECT_EQ(ErrorText(Call("vandrel_get_project_notifications", R"({"project":"p","from":-2147483649})"))
                .rfind("validating \"arguments\": ", 0),
            0u);
  EXPECT_TRUE(fake.Requests().empty());
}

// Each tool's request on the wire and the output key that holds the answer as sent.
TEST_F(BackupToolsTest, PlainToolsSendTheirRequestAndWrapTheAnswer) {
  // The answer is what the fake server sends and the key is the field under which the tool must
  // return it unchanged; the prefix opens the error when the same request fails.
  struct Case {
    const char* tool;
    const char* arguments;
    const char* method;
    std::string path;
    const char* answer;
    const char* key;
    const char* errorPrefix;
  };
  const char* psb = R"({"project":"p","stage":"s","backup":"b1"})";
  const Case cases[] = {
      {"vandrel_list_backups", R"({"project":"p","stage":"s"})", "GET", Backups(), "[]", "backups",
       "failed to list backups: "},
      {"vandrel_get_backup", psb, "GET", Backups() + "/b1", kOld, "backup", "failed to get backup: "},
      {"vandrel_restore_backup", psb, "POST", Backups() + "/b1/restore", kStarted, "response",
       "failed to restore backup: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    fake.Script(c.method, c.path, Answer::Json(200, c.answer));
    EXPECT_EQ(Structured(Call(c.tool, c.arguments)), json({{c.key, json::parse(c.answer)}}));
    EXPECT_EQ(fake.Last().method, c.method);
    EXPECT_EQ(fake.Last().target, c.path);
    // The second round changes only the server's answer, so the same call now shows how the tool
    // words a failure.
    fake.Script(c.method, c.path, Answer::Json(500, kFailure));
    EXPECT_EQ(ErrorText(Call(c.tool, c.arguments)), std::string(c.errorPrefix) + "x");
  }
  // The reason given by the server for a 400 must reach the caller, since it says what to do
  // before trying again.
  fake.Script("POST", Backups() + "/b1/restore",
              Answer::Json(400, R"({"messages":[{"type":"error","message":"Stage is not suspended"}]})"));
  EXPECT_EQ(ErrorText(Call("vandrel_restore_backup", psb)), "failed to restore backup: Stage is not suspended");
}

TEST_F(BackupToolsTest, CreateBackupReturnsTheBackupThatAppearedAfterTheRequest) {
  auto clock = UseFakeClock();
  // The first list is taken before the request and the second after it. The backup found only in
  // the second is the one reported, which is why the order of these answers matters.
  support::AnswerInTurn(fake, "GET", Backups(),
                        {Answer::Json(200, std::string("[") + kOld + "]"),
                         Answer::Json(200, std::string("[") + kOld + "," + kNew + "]")});
  fake.Script("POST", Backups(), Answer::Json(200, kStarted));
  const char* arguments = R"({"project":"p","stage":"s","display_name":"nightly"})";
  EXPECT_EQ(Structured(Call("vandrel_create_backup", arguments)),
            json({{"result", {{"accepted", true}, {"backup", json::parse(kNew)}, {"response", json::parse(kStarted)}}}}));
  std::vector<support::RecordedRequest> sent = fake.Requests();
  // The three requests are list, create, list. The assertion guards the index used on the next
  // lines.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].method, "POST");
  EXPECT_EQ(json::parse(sent[1].body), json({{"display_name", "nightly"}}));
  // The new backup shows up in the first list after the request, so there is nothing to wait for.
  EXPECT_TRUE(clock->Sleeps().empty());
}

TEST_F(BackupToolsTest, CreateBackupWithoutANewBackupIsStillAccepted) {
  auto clock = UseFakeClock();
  fake.Script("GET", Backups(), Answer::Json(200, std::string("[") + kOld + "]"));
  fake.Script("POST", Backups(), Answer::Json(200, kStarted));
  const char* arguments = R"({"project":"p","stage":"s","display_name":"nightly"})";
  // The "backup" key is left out altogether, not set to null, when no new backup has appeared; the
  // request itself still counts as accepted.
  EXPECT_EQ(Structured(Call("vandrel_create_backup", arguments)),
            json({{"result", {{"accepted", true}, {"response", json::parse(kStarted)}}}}));
  EXPECT_EQ(fake.Requests().size(), 5u);  // the list before, the request, three lists after
  // Three lists after the request have two pauses between them and none after the last, 4 s in
  // all.
  EXPECT_EQ(clock->Sleeps(), (std::vector<std::chrono::nanoseconds>{2s, 2s}));

  std::size_t before = fake.Requests().size();
  fake.Script("POST", Backups(), Answer::Json(500, kFailure));
  EXPECT_EQ(ErrorText(Call("vandrel_create_backup", arguments)), "failed to create backup: x");
  // The two requests are the list before and the refused POST.
  EXPECT_EQ(fake.Requests().size(), before + 2);  // no discovery after a refused request
}

// The options as the operation sends them: the query keys in order, the size default, the zero
// time without a bound, and nothing of a stage or component where the tool has none.
TEST_F(BackupToolsTest, LogAndNotificationQueriesCarryTheInputs) {
  // A span back from now is a time in the local zone.
  support::ScopedEnv utc("TZ", "UTC");
  ::tzset();
  UseFakeClock();
  const std::string logs = R"({"entries":[{"log":"hello"}],"total":1})";
  const std::string notes = R"({"entries":[],"total":0})";
  const std::string component = kStagePath + "/components/c/logs";
  const std::string stage = kStagePath + "/logs";
  const std::string build = "/v1/pipeline/projects/p/builds/b/logs";
  const std::string notifications = "/v1/pipeline/projects/p/notifications";
  const std::string zero = "since=0001-01-01T00%3A00%3A00Z";
  // Answers are scripted by path alone. The query differs from case to case and is checked later
  // through the recorded target.
  for (const auto& path : {component, stage, build}) fake.Script("GET", path, Answer::Json(200, logs));
  fake.Script("GET", notifications, Answer::Json(200, notes));
  struct Case {
    const char* tool;
    const char* arguments;
    std::string target;
  };
  // The clock stands at 00:10:00, so a span of "2m4s" gives 00:07:56. Sizes of -3 and 0 fall back
  // to 100, while 7 and 50 are sent as given. The blank in "err or" becomes a plus sign, and a
  // time without seconds is sent with ":00". The notifications request has no query key at all.
  const Case cases[] = {
      {"vandrel_get_component_logs", R"({"project":"p","stage":"s","component":"c"})",
       component + "?from=0&query=&" + zero + "&size=100"},
      {"vandrel_get_component_logs", R"({"project":"p","stage":"s","component":"c","since":"2m4s","size":-3})",
       component + "?from=0&query=&since=2026-01-01T00%3A07%3A56Z&size=100"},
      {"vandrel_get_stage_logs", R"({"project":"p","stage":"s","query":"err or","size":7})",
       stage + "?from=0&query=err+or&" + zero + "&size=7"},
      {"vandrel_get_build_logs", R"({"project":"p","build":"b","size":0})", build + "?from=0&query=&" + zero + "&size=100"},
      {"vandrel_get_project_notifications", R"({"project":"p"})", notifications + "?from=0&" + zero + "&size=100"},
      {"vandrel_get_project_notifications", R"({"project":"p","since_time":"2022-03-29T14:35Z","from":200,"size":50})",
       notifications + "?from=200&since=2022-03-29T14%3A35%3A00Z&size=50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    json result = Structured(Call(c.tool, c.arguments));
    // The tool name is turned into a string so that its text is compared and not its address.
    bool isLogs = std::string(c.tool) != "vandrel_get_project_notifications";
    EXPECT_EQ(result, isLogs ? json({{"logs", json::parse(logs)}}) : json({{"notifications", json::parse(notes)}}));
    EXPECT_EQ(fake.Last().target, c.target);
  }

  std::size_t before = fake.Requests().size();
  struct Refusal {
    const char* tool;
    const char* arguments;
    const char* error;
  };
  // These inputs pass the schema, being plain strings, and are refused later, when the tool reads
  // them as times.
  const Refusal refusals[] = {
      {"vandrel_get_build_logs", R"({"project":"p","build":"b","since":"2x"})",
       R"(could not parse 'since' duration "2x" (examples: "2m4s", "30d8h5m20s"))"},
      {"vandrel_get_project_notifications", R"({"project":"p","since":"5m","since_time":"2022-03-29T14:35Z"})",
       "since and since_time are mutually exclusive"},
      {"vandrel_get_project_notifications", R"({"project":"p","since_time":"29.03.2022"})",
       R"(could not parse 'since_time' timestamp "29.03.2022" (examples: "2022-03-29T14:35Z", "2022-03-29T16:35+02:00"))"},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(ErrorText(Call(r.tool, r.arguments)), r.error) << r.arguments;
  // The unchanged count shows that the refusals came before anything was sent.
  EXPECT_EQ(fake.Requests().size(), before);

  fake.Script("GET", stage, Answer::Json(500, kFailure));
  EXPECT_EQ(ErrorText(Call("vandrel_get_stage_logs", R"({"project":"p","stage":"s"})")), "failed to get stage logs: x");
}

TEST_F(BackupToolsTest, ValidateManifestSendsTheManifestAsJsonAndReturnsTheFindings) {
  const std::string validator = "/v1/pipeline/validators/manifest";
  // A manifest with errors is still a successful validation: the server answers 200 and the
  // findings are returned as data, not as a tool error.
  const char* findings = R"({"messages":[{"type":"error","message":"components[0]: docker is required"}]})";
  fake.Script("POST", validator, Answer::Json(200, findings));
  // The lambda looks at the last request each time it is called, so it has to be called before
  // another request is made.
  auto sentManifest = [&]() {
    vandrel::Result<std::string> decoded = utils::Base64Decode(json::parse(fake.Last().body)["manifest_base64"].get<std::string>());
    EXPECT_FALSE(decoded.err) << decoded.err.Message();
    return decoded.value;
  };

  // Building the arguments as JSON and dumping them escapes the line breaks of the YAML text,
  // which a raw literal would have to do by hand.
  json result = Call("vandrel_validate_manifest", json({{"manifest", "version: v1\ncomponents:\n- name: web\n"}}).dump());
  EXPECT_EQ(Structured(result), json({{"response", json::parse(findings)}}));
  EXPECT_EQ(fake.Last().target, validator);
  // The manifest goes in as YAML but travels as JSON inside the base64 field.
  EXPECT_EQ(json::parse(sentManifest()), json::parse(R"({"version":"v1","components":[{"name":"web"}]})"));

  Call("vandrel_validate_manifest", R"({"manifest":""})");
  EXPECT_EQ(json::parse(fake.Last().body), json({{"manifest_base64", "bnVsbA=="}}));

  std::size_t before = fake.Requests().size();
  // "1: a" is valid YAML, but its key is a number and JSON keys are strings, so it fails while
  // being encoded. The unclosed list in the next call fails earlier, while being parsed.
  EXPECT_EQ(ErrorText(Call("vandrel_validate_manifest", R"({"manifest":"1: a"})")).rfind("failed to encode manifest data: ", 0),
            0u);
  EXPECT_EQ(ErrorText(Call("vandrel_validate_manifest", R"({"manifest":"a: ["})")).rfind("failed to parse manifest: ", 0),
            0u);
  EXPECT_EQ(fake.Requests().size(), before);
}

}  // namespace
