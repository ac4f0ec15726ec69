// The handlers of list stage, list component, info and rest, called in-process on a test
// environment against the fake platform: what they send, print and return.

#include <cstdlib>
#include <ctime>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/list/component.hpp"
#include "commands/list/stage.hpp"
#include "commands/root/info.hpp"
#include "commands/root/rest.hpp"
#include "support/environment.hpp"
#include "support/missing_file_reason.hpp"
#include "support/platform_data.hpp"
#include "support/temp_dir.hpp"
#include "test_env.hpp"
#include "utils/check.hpp"

namespace {

using nlohmann::json;
using support::Answer;
using testing::HasSubstr;

// Each test gets its own environment, fake platform and captured output. The member order matters:
// data is built from t.platform, so t has to be declared before it.
class Handlers : public testing::Test {
 protected:
  void SetUp() override {
    support::SetEnv("TZ", "UTC");
    ::tzset();
  }
  testing_support::TestEnv t;
  support::PlatformData data{t.platform};
};

// The platform sends b first, and the table puts A first. A's deletion time reads "3 hours from
// now" because it is measured from the environment's clock and not the machine's. Stage b has no
// deletion time, so its cell shows the zero time in year 1, written in the zone set by SetUp.
TEST_F(Handlers, ListStageSortsAndDatesByTheEnvironmentsClock) {
  data.Stages("p1", json::parse(R"([{"name":"b","type":"qa","status":"running"},
      {"name":"A","type":"dev","status":"archived","deletion_due":"2026-01-02T03:00:00Z"}])"));
  ASSERT_FALSE(commands::list::runListStage(t.env, {.project = "p1", .archived = true}));
  EXPECT_EQ(t.printed.Out(),
            "┌──────────────────────────────────────────────────────────┐\n"
            "| stage | type | status   | deletion due                   |\n"
            "| ──────────────────────────────────────────────────────── |\n"
            "| A     | dev  | archived | 3 hours from now               |\n"
            "| b     | qa   | running  | Mon Jan 01 00:00:00 0001 (UTC) |\n"
            "└──────────────────────────────────────────────────────────┘\n");
  ASSERT_EQ(t.platform.Requests().size(), 1u);
  EXPECT_EQ(t.platform.Last().target, "/v1/pipeline/projects/p1/stages?archived=true");
  EXPECT_EQ(t.platform.Last().Header("Authorization"), "Bearer t0");
}

// The empty check comes before the choice of output format, so a caller asking for json gets this
// warning and not an empty array. It still counts as success.
TEST_F(Handlers, ListStageEmptyWarnsEvenForRawOutput) {
  data.Stages("p1", json::array());
  t.env.output = "json";
  EXPECT_FALSE(commands::list::runListStage(t.env, {.project = "p1"}));
  EXPECT_EQ(t.printed.Out(), " WARNING  No stages found for project 'p1'\n");
}

// Sorting belongs to the table only: b stays ahead of a here. The keys inside each object do come
// out in alphabetical order, with status before type although it was received after it.
TEST_F(Handlers, ListStageRawOutputKeepsReceivedOrder) {
  data.Stages("p1", json::parse(R"([{"name":"b","type":"qa","status":"x"},{"name":"a","type":"qa","status":"x"}])"));
  t.env.output = "json";
  EXPECT_FALSE(commands::list::runListStage(t.env, {.project = "p1"}));
  EXPECT_EQ(t.printed.Out(), R"([{"name":"b","status":"x","type":"qa"},{"name":"a","status":"x","type":"qa"}])"
                             "\n");
}

TEST_F(Handlers, ListStageFailuresComeBackAsValues) {
  t.platform.Script("GET", support::PlatformData::StagesPath("p1"),
                    Answer::Json(403, R"({"messages":[{"type":"error","message":"denied"}]})"));
  vandrel::Error failed = commands::list::runListStage(t.env, {.project = "p1"});
  // Printed where it happened; the entry point only sets the status.
  EXPECT_TRUE(failed.As<utils::Reported>());
  EXPECT_EQ(t.printed.Out(), "  ERROR   Failed to get stages: denied\n");

  // Both projects are refused before a request is made. The handler returns these errors
  // unprinted, unlike the 403 above, and ReportFailure then prints them and gives the exit status
  // 1. A missing project also shows the help once, while a malformed name does not.
  struct Case {
    std::string project;
    std::string report;
    int help;
  } cases[] = {
      {"", "Missing project. Either define a default project", 1},
      {"..", R"(Invalid value ".." for --project: "." and ".." are not names)", 0},
  };
  for (const Case& c : cases) {
    // A new environment for each case keeps the output, the help count and the request list from
    // adding up across cases.
    testing_support::TestEnv fresh;
    vandrel::Error err = commands::list::runListStage(fresh.env, {.project = c.project});
    EXPECT_EQ(fresh.printed.Out(), "") << "nothing printed before the entry point reports it";
    EXPECT_EQ(utils::ReportFailure(err), 1);
    EXPECT_THAT(fresh.printed.Out(), HasSubstr(c.report));
    EXPECT_EQ(fresh.helpShown, c.help);
    EXPECT_TRUE(fresh.platform.Requests().empty());
  }
}

// The handler fetches the component list, then the status of each component, and builds one block
// for each. Blocks are sorted by name, so api precedes worker, and an empty row separates them.
// Worker has a single health line and no ingress, yet fills two rows because its status sits under
// its name.
TEST_F(Handlers, ListComponentBlocksAndFailures) {
  data.Components("p1", "st", json::parse(R"([{"name":"worker","status":"failed"},{"name":"api","status":"deployed"}])"));
  data.ComponentStatus("p1", "st", "api", json::parse(R"({"name":"api","status":"deployed",
      "instances":[{"status":"running"}],"ingresses":[{"url":"api.example.test","ready":true}]})"));
  data.ComponentStatus("p1", "st", "worker", json::parse(R"({"name":"worker","status":"failed","instances":[]})"));
  ASSERT_FALSE(commands::list::runListComponent(t.env, {.project = "p1", .stage = "st"}));
  EXPECT_EQ(t.printed.Out(),
            "┌──────────────────────────────────────────────────────────────┐\n"
            "| component | health                | ingress                  |\n"
            "| ──────────────────────────────────────────────────────────── |\n"
            "| api       | 1 instance is running | api.example.test (ready) |\n"
            "| deployed  |                       |                          |\n"
            "|           |                       |                          |\n"
            "| worker    | No instances          |                          |\n"
            "| failed    |                       |                          |\n"
            "└──────────────────────────────────────────────────────────────┘\n");

  // A failed status request ends the list before the table.
  testing_support::TestEnv statusFails;
  // Only the list is scripted here, so the status request for api gets the fake platform's 404.
  // The script is kept by the platform, which is why a temporary PlatformData is enough.
  support::PlatformData(statusFails.platform).Components("p1", "st", json::parse(R"([{"name":"api","status":"x"}])"));
  vandrel::Error failed = commands::list::runListComponent(statusFails.env, {.project = "p1", .stage = "st"});
  EXPECT_TRUE(failed.As<utils::Reported>());
  EXPECT_EQ(statusFails.printed.Out(), "  ERROR   Failed to get component status: 404 Not Found\n");

  // A failed list means nothing is deployed: a warning, and no failure.
  testing_support::TestEnv listFails;
  // Nothing is scripted on this platform, so the list request itself is the one that fails.
  EXPECT_FALSE(commands::list::runListComponent(listFails.env, {.project = "p1", .stage = "st"}));
  EXPECT_EQ(listFails.printed.Out(), " WARNING  There is no release on stage st\n");
}

TEST_F(Handlers, InfoReadsTheEnvironmentsStore) {
  // The author is placed in the store before the run, as that is where the handler looks it up.
  t.store.SetDefault("author", "Test Author");
  EXPECT_FALSE(commands::root::runInfo(t.env, {}));
  EXPECT_THAT(t.printed.Out(), HasSubstr("| Author: Test Author"));
  EXPECT_THAT(t.printed.Out(), HasSubstr("| You are not logged in."));
  EXPECT_THAT(t.printed.Out(), HasSubstr("| Version: test-version"));
  // No request reaches the platform: the login state is read offline.
  EXPECT_TRUE(t.platform.Requests().empty());
}

// The uri is joined below the endpoint's /v1, and the parameters are sorted by key: b=2, a=1 is
// sent as a=1&b=2. The script is matched on the path alone, so the query does not keep it from
// answering.
TEST_F(Handlers, RestSendsBelowTheEnvironmentsEndpoint) {
  t.platform.Script("GET", "/v1/users/me", Answer::Json(200, R"({"n":1,"big":12345678901234567890})"));
  commands::root::RestOptions options;
  // Set checks the method and returns an error, so a refused value would stop the test here and
  // not show up later as a wrong request.
  ASSERT_FALSE(options.method.Set("GET"));
  options.uri = "/users/me";
  options.params = {"b=2", "a=1"};
  t.env.output = "json";
  ASSERT_FALSE(commands::root::runRest(t.env, options));
  EXPECT_EQ(t.platform.Last().target, "/v1/users/me?a=1&b=2");
  EXPECT_EQ(t.platform.Last().Header("Authorization"), "Bearer t0");
  // Every number a double in the raw output: the big one loses its last digits.
  EXPECT_EQ(t.printed.Out(), R"({"big":12345678901234567000,"n":1})"
                             "\n");

  // The same options run again without the raw json output setting. The body is still printed as
  // one line of JSON.
  testing_support::TestEnv table;
  table.platform.Script("GET", "/v1/users/me", Answer::Json(200, R"({"n":1})"));
  ASSERT_FALSE(commands::root::runRest(table.env, options));
  EXPECT_EQ(table.printed.Out(), "{\"n\":1}\n");
}

// A body that starts with "@" names a file to read. The directory is new and empty, so the read
// fails, and it happens before anything is sent: the request list stays empty.
TEST_F(Handlers, RestBodyFileThatCannotBeReadIsTheFailure) {
  support::TempDir dir;
  commands::root::RestOptions options;
  ASSERT_FALSE(options.method.Set("POST"));
  options.uri = "/x";
  options.body = "@" + dir.Path() + "/missing.json";
  vandrel::Error err = commands::root::runRest(t.env, options);
  // The reason at the end comes from a helper and is not spelled out, so the expected text follows
  // the wording of the system the test runs on.
  EXPECT_EQ(err.Message(),
            "Failed to read file: open " + dir.Path() + "/missing.json: " + support::MissingFileReason());
  EXPECT_TRUE(t.platform.Requests().empty());
}

}  // namespace
