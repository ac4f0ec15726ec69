// The plain reads of builds, backups and continuous delivery, and the pick of one vulnerability.

#include <gtest/gtest.h>

#include "on_fake.hpp"
#include "operations/automation.hpp"
#include "operations/backups.hpp"
#include "operations/builds.hpp"

namespace {

using ops_test::Of;
using ops_test::PlainRow;
using namespace operations;

const std::string kB = "/v1/pipeline/projects/p/builds/b";
using ops_test::kBackups;
const std::string kBuild = R"({"name":"b","status":"running"})";
const std::string kWebComponent = R"({"name":"web"})";
// The first entry has no id and two entries share CVE-1, so the pick has to be the first match.
// The extra key "x" shows that fields the program does not know survive.
const std::string kReport =
    R"({"vulnerabilities":[{"title":"first"},{"title":"other","vulnerability_id":"CVE-2"},)"
    R"({"title":"match","vulnerability_id":"CVE-1","x":1},{"title":"second","vulnerability_id":"CVE-1"}]})";
const std::string kBackup = R"({"display_name":"B","name":"k1"})";
const std::string kOk = R"({"messages":[{"message":"ok","type":"info"}]})";
const std::string kRule = R"({"active":true,"branch":"main"})";

class Builds : public ops_test::OnFake {};

// Each row holds a call, the request it should send, the body answered, the result expected and
// the context its error begins with. Results equal the bodies as text, except for the removal of
// the auto-build: its answer has no body, so the result is made from the status 204.
TEST_F(Builds, PlainOperations) {
  // One set of options serves all the build rows. The component "web" appears only in the paths of
  // the component rows; the others leave it out.
  const BuildOptions b{"p", "b", "web", ""};
  // The last field is the display name, which only creating a backup sends. The rows below expect
  // empty request bodies, so a stray use of it would show.
  const BackupOptions k{"p", "s", "k1", "ignored"};
  // The calls hold b and k by reference and run inside RunPlain, so both must stay in scope until
  // it returns.
  const PlainRow rows[] = {
      {"list builds", [&] { return Of(ListBuilds(ctx, *client, {"p"})); }, {"GET", "/v1/pipeline/projects/p/builds", ""},
       "[" + kBuild + "]", "[" + kBuild + "]", "failed to list builds"},
      {"get build", [&] { return Of(GetBuild(ctx, *client, b)); }, {"GET", kB, ""}, kBuild, kBuild,
       "failed to get build"},
      {"manifest", [&] { return Of(GetBuildManifest(ctx, *client, b)); }, {"GET", kB + "/manifest", ""},
       R"({"components":[])" "}", R"({"components":[])" "}", "failed to get build manifest"},
      {"components", [&] { return Of(ListBuildComponents(ctx, *client, b)); }, {"GET", kB + "/components", ""},
       "[" + kWebComponent + "]", "[" + kWebComponent + "]", "failed to list build components"},
      {"component", [&] { return Of(GetBuildComponent(ctx, *client, b)); }, {"GET", kB + "/components/web", ""},
       kWebComponent, kWebComponent, "failed to get build component"},
      {"commits", [&] { return Of(ListBuildCommits(ctx, *client, b)); }, {"GET", kB + "/commits", ""},
       R"([{"commit":"abc"}])", R"([{"commit":"abc"}])", "failed to list build commits"},
      {"summary", [&] { return Of(GetBuildVulnerabilitySummary(ctx, *client, b)); },
       {"GET", kB + "/vulnerabilities", ""}, R"({"totals":{"high":2}})", R"({"totals":{"high":2}})",
       "failed to get build vulnerabilities"},
      {"report", [&] { return Of(GetBuildComponentVulnerabilities(ctx, *client, b)); },
       {"GET", kB + "/components/web/vulnerabilities", ""}, R"({"scan_provider":"x"})", R"({"scan_provider":"x"})",
       "failed to get component vulnerabilities"},
      {"list backups", [&] { return Of(ListBackups(ctx, *client, k)); }, {"GET", kBackups, ""}, "[" + kBackup + "]",
       "[" + kBackup + "]", "failed to list backups"},
      {"get backup", [&] { return Of(GetBackup(ctx, *client, k)); }, {"GET", kBackups + "/k1", ""}, kBackup, kBackup,
       "failed to get backup"},
      {"restore backup", [&] { return Of(RestoreBackup(ctx, *client, k)); }, {"POST", kBackups + "/k1/restore", ""},
       kOk, kOk, "failed to restore backup"},
      {"remove auto-build", [&] { return Of(RemoveAutoBuild(ctx, *client, {"p"})); },
       {"DELETE", "/v1/pipeline/projects/p/webhooks/build", ""}, "", ops_test::kStatus204,
       "failed to remove auto-build"},
      {"list auto-releases", [&] { return Of(ListAutoReleases(ctx, *client, {"p", "s"})); },
       {"GET", "/v1/pipeline/projects/p/stages/s/continuous-delivery", ""}, "[" + kRule + "]", "[" + kRule + "]",
       "failed to list auto-releases"},
  };
  RunPlain(rows);
}

// The whole component report is fetched and one entry is picked from it by exact, case-sensitive
// id. For "CVE-1" the first two entries are passed over and the third is returned with its unknown
// key; "cve-1" finds nothing. No match is an empty result without an error, so callers must check
// the result itself.
TEST_F(Builds, OneVulnerabilityOutOfTheReport) {
  ReplyJson("GET", kB + "/components/web/vulnerabilities", kReport);
  struct Case {
    const char* id;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"CVE-1", R"({"title":"match","vulnerability_id":"CVE-1","x":1})"},
      {"cve-1", std::nullopt},
      {"", R"({"title":"first"})"},  // an absent id counts as the empty text
      {"CVE-9", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = Of(GetBuildComponentVulnerability(ctx, *client, {"p", "b", "web", c.id}));
    EXPECT_EQ(got.error, "") << c.id;
    EXPECT_EQ(got.result, c.want) << c.id;
  }
  // A success without a body gives no report to search. That counts as not found, just like an id
  // missing from the report.
  Reply("GET", kB + "/components/web/vulnerabilities", support::Answer{200, {}, "", {}, ""});
  auto none = Of(GetBuildComponentVulnerability(ctx, *client, {"p", "b", "web", "CVE-1"}));
  EXPECT_EQ(none.result, std::nullopt);
  EXPECT_EQ(none.error, "");
  // An error status must not pass for "not found". It is reported with the context of the report
  // request, as that is the only request made.
  ReplyJson("GET", kB + "/components/web/vulnerabilities", "{}", 503);
  EXPECT_EQ(Of(GetBuildComponentVulnerability(ctx, *client, {"p", "b", "web", "CVE-1"})).error,
            "failed to get component vulnerabilities: 503 Service Unavailable");
}

}  // namespace
