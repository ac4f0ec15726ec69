// "vandrel list stage" and "vandrel list component" against the fake platform: the requests,
// the tables, raw output, warnings, failures, and the project's default.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_platform.hpp"
#include "support/platform_data.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using nlohmann::json;
using support::Answer;
using testing::HasSubstr;
using testing::Not;

// Each test puts answers on the fake platform, runs the program through the fixture, and then
// compares the exit code, the whole output or parts of it, and the requests the platform recorded.
// The platform must be running before the config is written, because the endpoint in the config is
// built from the platform's address. A run that must not contact the platform is checked by an
// empty request list. Stage tests come first, then the tests that turn to configuration and
// headers, then the component tests, which add one status request per component.
constexpr const char* kMissingProject =
    "  ERROR   Missing project. Either define a default project in your cli config, or provide one via the -p "
    "option.\n"
    " INFO  e.g.: vandrel set cli-config --default-project PROJECT\n"
    " INFO  or: vandrel list release ... -p PROJECT\n";

// Gives each test its own platform, home directory and program, so recorded requests and the
// stored config never carry over between tests. Run adds an access key, RunBare passes the
// arguments as they are.
class ListCommands : public testing::Test {
 protected:
  void SetUp() override {
    platform.Start();
    // Comes after Start, since Endpoint reads the platform's address. Tests that need another
    // endpoint or a default project write the config again before they run the program.
    WriteConfig({{"active_config", "default"}, {"configs", {{"default", {{"endpoint", Endpoint()}}}}}});
  }
  void TearDown() override { platform.Stop(); }

  // The "/v1" added here is why the expected request targets begin with it; the program itself
  // appends only the part from "/pipeline" on.
  std::string Endpoint() const { return platform.Address() + "/v1"; }
  void WriteConfig(const nlohmann::json& config) { program.WriteConfig(config); }
  std::string ConfigText() const { return program.ConfigText(); }
  // With the run-only access key, so that no login takes place.
  support::RunResult Run(std::vector<std::string> args) {
    // The key goes in front of the subcommand, so {"list", "stage"} becomes --access-key k:s list
    // stage, and cases can list their own arguments without it.
    args.insert(args.begin(), {"--access-key", "k:s"});
    return RunBare(std::move(args));
  }
  support::RunResult RunBare(std::vector<std::string> args) { return program.Run(std::move(args)); }
  // Method and target of all requests so far, in the order received. The target includes the query
  // and keeps its percent-encoding, so escaping can be checked.
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const auto& r : platform.Requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  // The order of these members matters: data is built on platform and program on home, and members
  // are initialised in the order they are declared.
  support::FakePlatform platform;
  support::PlatformData data{platform};
  support::TempDir home;
  // A fixed time zone keeps the printed deletion times the same on every machine.
  support::Vandrel program = support::Vandrel(home).Env("TZ", "UTC");
};

// Received in this order; sorted by bytes the capitals come first.
const json kStages = json::parse(R"([
  {"name":"dev","type":"dev","status":"running"},
  {"name":"b","type":"qa","status":"pending","display_name":""},
  {"name":"Prod","type":"prod","status":"suspended","outpost_uri":"https://outpost.invalid","display_name":"Production"},
  {"name":"A","type":"qa","status":"archived","deletion_due":"2026-01-02T03:04:05Z"},
  {"name":"a","type":"qa","status":"broken","outpost_uri":""}
])");

// Pins the exact target for each spelling of the command. In the third case the space becomes %20
// and the slash %2F, so the project stays one path segment, and the surplus word "extra" is
// accepted without effect.
TEST_F(ListCommands, StageRequestPerFlagCombination) {
  struct Case {
    std::vector<std::string> args;
    std::string target;
  } cases[] = {
      {{"list", "stage", "-p", "p1"}, "GET /v1/pipeline/projects/p1/stages?archived=false"},
      {{"list", "stages", "-p", "p1", "--archived"}, "GET /v1/pipeline/projects/p1/stages?archived=true"},
      {{"list", "stage", "--project", "a b/c", "extra"}, "GET /v1/pipeline/projects/a%20b%2Fc/stages?archived=false"},
      {{"list", "component", "-p", "p1", "-s", "st"}, "GET /v1/pipeline/projects/p1/stages/st/components"},
  };
  // Empty lists are enough here, because only the request is compared. The project is registered
  // under its plain name, "a b/c", and not under its escaped form.
  data.Stages("p1", json::array());
  data.Stages("a b/c", json::array());
  data.Components("p1", "st", json::array());
  for (const Case& c : cases) {
    // The platform's record grows over the whole loop, so the count before the run is what shows
    // that this case sent exactly one request.
    size_t before = platform.Requests().size();
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 0) << c.target << result.out << result.err;
    auto targets = Targets();
    // Fatal, because back() on an empty list would be undefined when the program sent nothing.
    ASSERT_EQ(targets.size(), before + 1) << c.target << result.out;
    EXPECT_EQ(targets.back(), c.target);
  }
}

// Covers sorting and the optional additions to a cell. The display name and the Outpost note
// appear for "Prod" only; the empty display_name of "b" and the empty outpost_uri of "a" count as
// absent.
TEST_F(ListCommands, StageTable) {
  data.Stages("p1", kStages);
  auto result = Run({"list", "stage", "-p", "p1"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Rows are in byte order, A, Prod, a, b, dev, although dev was received first. The archived
  // stage is listed too: the archived flag is only sent to the platform, and the program shows
  // whatever comes back.
  EXPECT_EQ(result.out,
            "┌───────────────────────────────────────────────────┐\n"
            "| stage             | type | status                 |\n"
            "| ───────────────────────────────────────────────── |\n"
            "| A                 | qa   | archived               |\n"
            "| Prod (Production) | prod | suspended (on Outpost) |\n"
            "| a                 | qa   | broken                 |\n"
            "| b                 | qa   | pending                |\n"
            "| dev               | dev  | running                |\n"
            "└───────────────────────────────────────────────────┘\n");
}

// With --archived the table gains a fourth column. The rows still hold the running stages, as the
// program does not filter the answer itself.
TEST_F(ListCommands, ArchivedStagesShowDeletionDue) {
  data.Stages("p1", kStages);
  auto result = Run({"list", "stage", "-p", "p1", "--archived"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The match stops after the column title, so the check does not depend on how wide the last
  // column is padded.
  EXPECT_THAT(result.out, HasSubstr("| stage             | type | status                 | deletion due"));
  EXPECT_THAT(result.out, HasSubstr("| A                 | qa   | archived               | Fri Jan 02 03:04:05 2026 (UTC)"));
  // Without a deletion time the cell shows the zero time.
  EXPECT_THAT(result.out, HasSubstr("| dev               | dev  | running                | Mon Jan 01 00:00:00 0001 (UTC)"));
}

// Raw output is not sorted: "b" stays ahead of "A", where the table would swap them. The unknown
// field "extra" must survive in both formats.
TEST_F(ListCommands, StageRawOutputKeepsReceivedOrder) {
  data.Stages("p1", json::parse(R"([{"name":"b","type":"qa","status":"running","extra":1},
                                    {"name":"A","type":"dev","status":"pending","deletion_due":"2026-01-02T03:04:05Z"}])"));
  auto asJson = Run({"list", "stage", "-p", "p1", "-o", "json"});
  EXPECT_EQ(asJson.exitCode, 0) << asJson.err;
  // Inside each object the keys come out in alphabetical order, whatever order they were received
  // in, and "extra" stays next to the known fields.
  EXPECT_EQ(asJson.out,
            R"([{"extra":1,"name":"b","status":"running","type":"qa"},)"
            R"({"deletion_due":"2026-01-02T03:04:05Z","name":"A","status":"pending","type":"dev"}])"
            "\n");
  auto asYaml = Run({"list", "stage", "-p", "p1", "-o", "yaml"});
  EXPECT_EQ(asYaml.exitCode, 0) << asYaml.err;
  // YAML has its own field order, starting with type, and moves unknown fields under
  // additionalproperties. That map is written even when empty, as {}, while an absent deletion_due
  // is left out. The text ends with an additional empty line.
  EXPECT_EQ(asYaml.out,
            "- type: qa\n  name: b\n  status: running\n  additionalproperties:\n    extra: 1\n"
            "- type: dev\n  name: A\n  status: pending\n  deletion_due: \"2026-01-02T03:04:05Z\"\n"
            "  additionalproperties: {}\n\n");
}

// Texts that a YAML 1.1 or 1.2 reader would take for a date, a time, a number, a null or a
// boolean are quoted, so python3-yaml reads every name back as the text it was; others stay plain.
TEST_F(ListCommands, StageYamlReadsBackAsTheSameTexts) {
  // Unquoted, many of these would change on reading: a YAML 1.1 reader takes 1:20 as base 60,
  // giving 80, and 017 as octal, giving 15, while off and yes become booleans. The last name,
  // stage-1, is the plain one that must stay unquoted.
  const std::vector<std::string> names = {"2026-01-01", "2026-01-01T10:00:00Z", "12:30:00", "1_000", "0x1F",
                                          "0o17",       "017",                  "1:20",     ".inf",  "-.Inf",
                                          "~",          "Null",                 "y",        "off",   "yes",
                                          "1e5",        "stage-1"};
  json stages = json::array();
  for (const std::string& name : names) stages.push_back({{"name", name}, {"type", "qa"}, {"status", "running"}});
  data.Stages("p1", stages);
  auto listed = Run({"list", "stage", "-p", "p1", "-o", "yaml"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  // Two direct checks of the text, one quoted and one plain. The round trip below would also pass
  // if every name were quoted, so the plain case has to be checked here.
  EXPECT_THAT(listed.out, HasSubstr("- type: qa\n  name: \"2026-01-01T10:00:00Z\"\n  status: running\n"));
  EXPECT_THAT(listed.out, HasSubstr("  name: stage-1\n"));

  // The path goes to the script as an argument rather than inside its source, so no characters in
  // it need escaping for Python.
  const std::string yamlPath = home / "stages.yaml";
  support::WriteText(yamlPath, listed.out);
  // An independent reader decides what the YAML means. The script prints the names as JSON, which
  // keeps types apart: a name read as a number or boolean would no longer equal its text. It needs
  // python3 with the yaml module.
  auto read = program.RunOther(
      "/usr/bin/python3",
      {"-c", "import json, sys, yaml\nprint(json.dumps([s['name'] for s in yaml.safe_load(open(sys.argv[1]))]))",
       yamlPath});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  EXPECT_EQ(json::parse(read.out), json(names)) << listed.out;
}

// An escaped lone surrogate in an answer reads as U+FFFD, as a byte that is not UTF-8 does; the
// list is shown, and a pair still reads as its character.
TEST_F(ListCommands, LoneSurrogatesInAStageNameReadAsReplacementCharacters) {
  platform.Script("GET", support::PlatformData::StagesPath("p1"),
                  Answer::Json(200, R"([{"name":"a\ud800","type":"qa","status":"running"},
                                        {"name":"\udc00\ud800","type":"qa","status":"running"},
                                        {"name":"\ud83d\ude00","type":"qa","status":"running"}])"));
  auto table = Run({"list", "stage", "-p", "p1"});
  EXPECT_EQ(table.exitCode, 0) << table.out << table.err;
  // EF BF BD is U+FFFD in UTF-8. Padding goes by display width: the single character of the last
  // row takes two columns, so it gets four spaces like the two-character names above it. Byte
  // order also puts the rows in this sequence.
  EXPECT_THAT(table.out, HasSubstr("| stage | type | status  |\n"
                                   "| ────────────────────── |\n"
                                   "| a\xef\xbf\xbd    | qa   | running |\n"
                                   "| \xef\xbf\xbd\xef\xbf\xbd    | qa   | running |\n"
                                   "| \xf0\x9f\x98\x80    | qa   | running |\n"));
  auto asJson = Run({"list", "stage", "-p", "p1", "-o", "json"});
  EXPECT_EQ(asJson.exitCode, 0) << asJson.err;
  // Both sides are parsed before comparing, so it does not matter whether the program writes these
  // characters as UTF-8 or as escapes.
  EXPECT_EQ(json::parse(asJson.out),
            json::parse(R"([{"name":"a\ufffd","status":"running","type":"qa"},)"
                        R"({"name":"\ufffd\ufffd","status":"running","type":"qa"},)"
                        R"({"name":"\ud83d\ude00","status":"running","type":"qa"}])"));
}

// An empty list is no failure, so the exit code is 0. The warning replaces the output in the raw
// formats as well: with json the user gets this line and not [].
TEST_F(ListCommands, EmptyStageListWarnsInEveryFormat) {
  data.Stages("p1", json::array());
  for (const char* output : {"table", "json", "yaml"}) {
    auto result = Run({"list", "stage", "-p", "p1", "-o", output});
    EXPECT_EQ(result.exitCode, 0) << output;
    EXPECT_EQ(result.out, " WARNING  No stages found for project 'p1'\n") << output;
  }
}

// The text after "Failed to get stages" is the platform's own message when the body holds one, and
// otherwise the status code with its reason phrase. An HTML body is never shown. A messages body
// ends the run with 1 even with status 200 and type ok.
TEST_F(ListCommands, FailedStageCalls) {
  struct Case {
    const char* name;
    Answer answer;
    std::string out;
  } cases[] = {
      {"envelope", Answer::Json(404, R"({"messages":[{"type":"error","message":"no such project"}]})"),
       "  ERROR   Failed to get stages: no such project\n"},
      {"denied", Answer::Json(403, R"({"messages":[{"type":"error","message":"denied"}]})"),
       "  ERROR   Failed to get stages: denied\n"},
      {"ok message ends the run too", Answer::Json(200, R"({"messages":[{"type":"ok","message":"done"}]})"),
       " SUCCESS  done\n"},
      {"html gateway page", Answer{502, {{"Content-Type", "text/html"}}, "<html>bad gateway</html>", {}, ""},
       "  ERROR   Failed to get stages: 502 Bad Gateway\n"},
      {"empty error body", Answer{500, {}, "", {}, ""}, "  ERROR   Failed to get stages: 500 Internal Server Error\n"},
  };
  // All cases use the same path, so each answer is scripted right before the run that is to meet
  // it.
  for (const Case& c : cases) {
    platform.Script("GET", support::PlatformData::StagesPath("p1"), c.answer);
    auto result = Run({"list", "stage", "-p", "p1"});
    EXPECT_EQ(result.exitCode, 1) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_THAT(result.out, Not(HasSubstr("No stages found"))) << c.name;
  }
}

// A failed connection must not look like a project without stages, which would give a warning and
// exit code 0.
TEST_F(ListCommands, NoAnswerIsAFailureNotAnEmptyList) {
  // Starting and stopping a second platform yields a well-formed address at which nothing answers
  // any more. The address has to be read while it runs.
  support::FakePlatform closed;
  closed.Start();
  std::string endpoint = closed.Address() + "/v1";
  closed.Stop();
  WriteConfig({{"active_config", "default"}, {"configs", {{"default", {{"endpoint", endpoint}}}}}});
  auto result = Run({"list", "stage", "-p", "p1"});
  EXPECT_EQ(result.exitCode, 1) << result.out;
  // Only the start is fixed, because the rest describes the connection failure in words that come
  // from below the command.
  EXPECT_THAT(result.out, testing::StartsWith("  ERROR   Failed to get stages: "));
  EXPECT_THAT(result.out, Not(HasSubstr("No stages found")));
}

// Percent-encoding leaves dots alone, and in a URL path "." and ".." are steps and not names:
// projects/../stages would resolve to pipeline/stages. So such values are refused while the flags
// are checked.
TEST_F(ListCommands, DotNamesRefusedBeforeAnyRequest) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"list", "stage", "-p", ".."}, "  ERROR   Invalid value \"..\" for --project: \".\" and \"..\" are not names\n"},
      {{"list", "component", "-p", "p1", "-s", "."},
       "  ERROR   Invalid value \".\" for --stage: \".\" and \"..\" are not names\n"},
  };
  for (const Case& c : cases) {
    auto result = Run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.out;
    EXPECT_EQ(result.out, c.out);
  }
  // Checked once after the loop, which covers both cases, as the record is never cleared.
  EXPECT_TRUE(platform.Requests().empty());
}

// An empty -p counts as given: it overrides the configured default p1 and leads to the help text
// followed by the hints, unlike a missing flag, which the parser reports.
TEST_F(ListCommands, MissingProjectPrintsHelpErrorAndHints) {
  WriteConfig({{"active_config", "default"},
               {"configs", {{"default", {{"endpoint", Endpoint()}, {"default_project", "p1"}}}}}});
  auto result = Run({"list", "stage", "-p", ""});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.out, testing::StartsWith("Lists all available stages."));
  EXPECT_THAT(result.out, testing::EndsWith(kMissingProject));
  EXPECT_TRUE(platform.Requests().empty());
}

// The default stands in for the missing flag and satisfies the parser's check that a project is
// present.
TEST_F(ListCommands, ProjectDefaultComesFromTheActiveConfiguration) {
  data.Stages("p1", json::array());
  WriteConfig({{"active_config", "default"},
               {"configs", {{"default", {{"endpoint", Endpoint()}, {"default_project", "p1"}}}}}});
  auto result = Run({"list", "stage"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(Targets(), std::vector<std::string>{"GET /v1/pipeline/projects/p1/stages?archived=false"});
}

// In the first case the configuration does hold the default project p1, but no active_config
// selects it, so it is not used. An empty default is treated like none.
TEST_F(ListCommands, WithoutActiveConfigInTheFileTheProjectIsRequired) {
  struct Case {
    const char* name;
    json config;
  } cases[] = {
      {"no active_config", {{"configs", {{"default", {{"endpoint", Endpoint()}, {"default_project", "p1"}}}}}}},
      {"empty default project",
       {{"active_config", "default"}, {"configs", {{"default", {{"endpoint", Endpoint()}, {"default_project", ""}}}}}}},
  };
  for (const Case& c : cases) {
    WriteConfig(c.config);
    auto result = Run({"list", "stage"});
    EXPECT_EQ(result.exitCode, 1) << c.name;
    // The same failure is reported twice, on the error stream with "Error:" in front and on
    // standard output after "command:".
    EXPECT_THAT(result.err, HasSubstr("Error: required flag(s) \"project\" not set")) << c.name;
    EXPECT_THAT(result.out, HasSubstr("command: required flag(s) \"project\" not set")) << c.name;
  }
  EXPECT_TRUE(platform.Requests().empty());
}

// The order shows only with --debug: the line about the client appears although the command line
// is then refused, and still nothing is sent.
TEST_F(ListCommands, RequiredStageIsCheckedAfterThePreRun) {
  auto result = Run({"--debug", "list", "component", "-p", "p1"});
  EXPECT_EQ(result.exitCode, 1);
  // The pre-run made the session before the parser refused the line.
  EXPECT_THAT(result.out, HasSubstr("API Client created"));
  EXPECT_THAT(result.err, HasSubstr("Error: required flag(s) \"stage\" not set"));
  EXPECT_TRUE(platform.Requests().empty());
}

// Looks at one whole request, including headers that are sent more than once, and then at the
// config, which the run must leave without the key.
TEST_F(ListCommands, HeadersOnTheWire) {
  data.Stages("P", json::array());
  std::string before = ConfigText();
  auto result = Run({"list", "stage", "-p", "P"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  auto request = platform.Last();
  EXPECT_EQ(request.HeaderValues("Authorization"), std::vector<std::string>{"access-key k:s"});
  // Accept is expected twice with the same value; a change that merges the two headers shows up
  // here.
  EXPECT_EQ(request.HeaderValues("Accept"), (std::vector<std::string>{"application/json", "application/json"}));
  EXPECT_EQ(request.HeaderValues("Content-Type"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(request.HeaderValues("User-Agent"), std::vector<std::string>{"Vandrel-CLI/test-version"});
  // The key was for this run only.
  EXPECT_THAT(ConfigText(), Not(HasSubstr("k:s")));
  // Neither the key's value nor a field for it may be stored.
  EXPECT_THAT(ConfigText(), Not(HasSubstr("access-key")));
}

// The endpoint and the path are joined as they stand: "/v1/" followed by "/pipeline" gives
// "/v1//pipeline". No answer is registered for this path, so only the target is compared and not
// the exit code.
TEST_F(ListCommands, EndpointWithTrailingSlashKeepsIt) {
  WriteConfig({{"active_config", "default"}, {"configs", {{"default", {{"endpoint", Endpoint() + "/"}}}}}});
  auto result = Run({"list", "stage", "-p", "P"});
  EXPECT_EQ(Targets(), std::vector<std::string>{"GET /v1//pipeline/projects/P/stages?archived=false"});
}

// ---- list component

const json kComponents = json::parse(R"([{"name":"worker","status":"failed"},{"name":"api","status":"deployed"}])");

// Shared data for the component tests. The list names worker before api, so output in table order
// can be told from output in received order.
void ServeComponents(support::PlatformData& data) {
  data.Components("p1", "st", kComponents);
  // The status "ignored" differs from the one in the list, so it would show if the table took it
  // from here. Two running instances and one pending give two health lines, and the second ingress
  // has no url.
  data.ComponentStatus("p1", "st", "api", json::parse(R"({"name":"api","status":"ignored",
      "instances":[{"status":"running"},{"status":"running"},{"status":"pending"}],
      "ingresses":[{"url":"api.example.test","ready":true},{"ready":false}]})"));
  data.ComponentStatus("p1", "st", "worker", json::parse(R"({"name":"worker","status":"ignored","instances":[]})"));
}

// Each component fills a block as tall as its longest column, with an empty row between blocks.
// The first column holds the name and, below it, the status from the list.
TEST_F(ListCommands, ComponentTableInBlocks) {
  ServeComponents(data);
  auto result = Run({"list", "components", "-p", "p1", "-s", "st"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // For api the instances are counted per status, giving "2 instances are running" and "1 instance
  // is pending", with the verb following the count. The ingress without a url adds no line. An
  // empty instance list reads "No instances".
  EXPECT_EQ(result.out,
            "┌────────────────────────────────────────────────────────────────┐\n"
            "| component | health                  | ingress                  |\n"
            "| ────────────────────────────────────────────────────────────── |\n"
            "| api       | 2 instances are running | api.example.test (ready) |\n"
            "| deployed  | 1 instance is pending   |                          |\n"
            "|           |                         |                          |\n"
            "| worker    | No instances            |                          |\n"
            "| failed    |                         |                          |\n"
            "└────────────────────────────────────────────────────────────────┘\n");
  // One status request per component, in the table's order.
  EXPECT_EQ(Targets(), (std::vector<std::string>{"GET /v1/pipeline/projects/p1/stages/st/components",
                                                 "GET /v1/pipeline/projects/p1/stages/st/components/api/status",
                                                 "GET /v1/pipeline/projects/p1/stages/st/components/worker/status"}));
}

// The raw formats print the list as received, worker first, and need nothing from the status
// requests.
TEST_F(ListCommands, ComponentRawOutputSendsNoStatusRequests) {
  ServeComponents(data);
  auto result = Run({"list", "component", "-p", "p1", "-s", "st", "-o", "json"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, R"([{"name":"worker","status":"failed"},{"name":"api","status":"deployed"}])"
                        "\n");
  // The status answers are available, so a needless request would succeed unnoticed without this
  // count.
  EXPECT_EQ(platform.Requests().size(), 1u);
}

// Unlike an empty stage list, this gives no warning: the frame and titles are printed, with
// columns as wide as their titles.
TEST_F(ListCommands, EmptyComponentListIsAHeaderOnlyTable) {
  data.Components("p1", "st", json::array());
  auto result = Run({"list", "component", "-p", "p1", "-s", "st"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "┌──────────────────────────────┐\n"
            "| component | health | ingress |\n"
            "| ──────────────────────────── |\n"
            "└──────────────────────────────┘\n");
}

// A failed list is read as a stage without a release, with exit code 0. The platform's own text,
// "no release" in the second answer, is not passed on.
TEST_F(ListCommands, FailedComponentListMeansNoRelease) {
  for (Answer answer : {Answer{404, {}, "", {}, ""},
                        Answer::Json(400, R"({"messages":[{"type":"error","message":"no release"}]})")}) {
    platform.Script("GET", support::PlatformData::ComponentsPath("p1", "st"), answer);
    auto result = Run({"list", "component", "-p", "p1", "-s", "st"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, " WARNING  There is no release on stage st\n");
  }
}

// The list succeeds and the first status request, for api, fails. The output is the error line
// alone, so no part of the table may be printed before the statuses are in.
TEST_F(ListCommands, FailedStatusCallEndsTheRun) {
  data.Components("p1", "st", kComponents);
  platform.Script("GET", support::PlatformData::ComponentsPath("p1", "st") + "/api/status",
                  Answer::Json(500, R"({"messages":[{"type":"error","message":"status unavailable"}]})"));
  auto result = Run({"list", "component", "-p", "p1", "-s", "st"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "  ERROR   Failed to get component status: status unavailable\n");
}

}  // namespace
