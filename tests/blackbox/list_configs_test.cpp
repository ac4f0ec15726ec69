// "vandrel list auto-build, auto-release, config, config-data, config-identity and backup"
// against the fake platform.

#include "list_cases.hpp"

namespace {

using list_cases::Case;
using list_cases::Denied;
using list_cases::Empty;
using list_cases::Ok;
using testing::EndsWith;
using testing::HasSubstr;

// Answers are keyed by path without the /v1 that the expected request lines carry: kStage +
// "/configs" is met by "GET /v1/pipeline/projects/p1/stages/st/configs". A key that included /v1
// would not follow this pattern.
const std::string kStage = "/pipeline/projects/p1/stages/st";

// Two different replies count as "nothing configured" and give the same warning: a 404 with a
// message, whose text "no webhook" is dropped, and a 200 whose body is null. The warning stays
// plain text under -o json. A denied read and an empty 500 are errors with exit code 1; with no
// message in the body, the error text falls back to the status line, "500 Internal Server Error".
TEST(ListConfigs, AutoBuild) {
  list_cases::Run({
      {"endpoint joined as it stands",
       {"list", "auto-build", "-p", "p1"},
       {{"/pipeline/projects/p1/webhooks/build", Ok(R"({"endpoint":"/hooks/abc","secret":"s"})")}},
       "┌──────────────────────────────────────────────┐\n"
       "| endpoint                            | secret |\n"
       "| ──────────────────────────────────────────── |\n"
       "| http://127.0.0.1:NNNNN/v1/hooks/abc | s      |\n"
       "└──────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/webhooks/build"}},
      {"json keeps the bare path",
       {"list", "auto-builds", "-p", "p1", "-o", "json"},
       {{"/pipeline/projects/p1/webhooks/build", Ok(R"({"endpoint":"/hooks/abc","secret":"s"})")}},
       "{\"endpoint\":\"/hooks/abc\",\"secret\":\"s\"}\n"},
      {"not configured",
       {"list", "auto-build", "-p", "p1", "-o", "json"},
       {{"/pipeline/projects/p1/webhooks/build",
         support::Answer::Json(404, R"({"messages":[{"type":"error","message":"no webhook"}]})")}},
       " WARNING  There is no auto-build configuration for project 'p1'\n"},
      {"no record",
       {"list", "auto-build", "-p", "p1"},
       {{"/pipeline/projects/p1/webhooks/build", Ok("null")}},
       " WARNING  There is no auto-build configuration for project 'p1'\n"},
      {"failed read is an error",
       {"list", "auto-build", "-p", "p1"},
       {{"/pipeline/projects/p1/webhooks/build", Denied()}},
       "  ERROR   Failed to get auto-build: denied\n",
       1},
      {"empty 500 is an error too",
       {"list", "auto-build", "-p", "p1"},
       {{"/pipeline/projects/p1/webhooks/build", Empty(500)}},
       "  ERROR   Failed to get auto-build: 500 Internal Server Error\n",
       1},
  });
}

// The three rules cover the three forms of the config column: main names a config that the stage
// has, feat names one it lacks, and Dev names none and is inactive. They arrive as main, feat,
// Dev, so the table order Dev, feat, main shows that rows are sorted by branch. Adjacent literals
// join into one JSON array, so the comma closing the first part is needed.
const std::string kRules =
    R"([{"branch":"main","config":"cfgA","active":true},{"branch":"feat","config":"gone","active":true},)"
    R"({"branch":"Dev","active":false}])";

// A rule's config is checked against the stage's configs list: cfgA is found and printed bare,
// gone is not and gets "(missing)", and a rule without a config shows "<use current one>". An
// empty rule list and a stage with no answer for the rules path both end in the same warning, also
// under yaml. If the configs cannot be read, the command stops with an error instead of printing a
// table with unchecked names.
TEST(ListConfigs, AutoRelease) {
  // The first case expects three requests: one for the rules, then one configs read each for main
  // and feat, with nothing fetched for Dev. Sharing a single configs read between rules would
  // change this list. In the last case the missing --stage is caught while the command line is
  // parsed, hence the "command:" prefix and kNoRequest.
  list_cases::Run({
      {"one configs read per rule with a config",
       {"list", "auto-release", "-p", "p1", "-s", "st"},
       {{kStage + "/continuous-delivery", Ok(kRules)}, {kStage + "/configs", Ok(R"([{"name":"cfgA","status":"ok"}])")}},
       "┌──────────────────────────────────────┐\n"
       "| branch | config            | enabled |\n"
       "| ──────────────────────────────────── |\n"
       "| Dev    | <use current one> | no      |\n"
       "| ──────────────────────────────────── |\n"
       "| feat   | gone (missing)    | yes     |\n"
       "| ──────────────────────────────────── |\n"
       "| main   | cfgA              | yes     |\n"
       "└──────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/stages/st/continuous-delivery", "GET /v1/pipeline/projects/p1/stages/st/configs",
        "GET /v1/pipeline/projects/p1/stages/st/configs"}},
      {"no rules, also yaml",
       {"list", "auto-releases", "-p", "p1", "-s", "st", "-o", "yaml"},
       {{kStage + "/continuous-delivery", Ok("[]")}},
       " WARNING  No auto-releases found for stage 'st' of project 'p1'\n"},
      {"not configured",
       {"list", "auto-release", "-p", "p1", "-s", "st"},
       {},
       " WARNING  No auto-releases found for stage 'st' of project 'p1'\n"},
      {"failed rule read is an error",
       {"list", "auto-release", "-p", "p1", "-s", "st"},
       {{kStage + "/continuous-delivery", Denied()}},
       "  ERROR   Failed to get auto-releases: denied\n",
       1},
      {"failed configs read",
       {"list", "auto-release", "-p", "p1", "-s", "st"},
       {{kStage + "/continuous-delivery", Ok(kRules)}, {kStage + "/configs", Empty(500)}},
       "  ERROR   Failed to get configs: 500 Internal Server Error\n",
       1},
      {"stage required",
       {"list", "auto-release", "-p", "p1"},
       {},
       "  ERROR   command: required flag(s) \"stage\" not set\n",
       1,
       list_cases::kNoRequest},
  });
}

// A missing project is reported differently from a missing stage: the text comes with a hint
// instead of the parser's "required flag(s)" line. The test drives the program directly and
// matches the start of the report and its last line, leaving the text between them open.
TEST(ListConfigs, MissingProjectIsTheHandlersReport) {
  // The two argument lists differ in length. For auto-release, args.back() is "-s=st"; for
  // auto-build it is args[1] again, so the command runs as "list auto-build auto-build" and the
  // surplus word must not change the report. The stage is given to auto-release because its
  // absence would be reported first, by the parser.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"list", "auto-build"}, std::vector<std::string>{"list", "auto-release", "-s=st"}}) {
    // A new platform for each round keeps the request check at the end limited to the command just
    // run.
    support::FakePlatform platform;
    platform.Start();
    auto result = support::Vandrel::Against(platform).Run({"--access-key", "k:s", args[0], args[1], args.back()});
    // EXPECT rather than ASSERT lets the later checks run after a mismatch, and args[1] in the
    // message tells which of the two commands failed.
    EXPECT_EQ(result.exitCode, 1) << args[1];
    EXPECT_THAT(result.out, HasSubstr("  ERROR   Missing project.")) << args[1];
    // Both commands share one closing hint, which names "list release" and not the command that
    // was typed.
    EXPECT_THAT(result.out, EndsWith(" INFO  or: vandrel list release ... -p PROJECT\n")) << args[1];
    // This rules out the parser's wording; marking --project as a required flag would bring it
    // back and fail here.
    EXPECT_THAT(result.err, testing::Not(HasSubstr("required flag"))) << args[1];
    // The project has to be checked before the first call to the platform.
    EXPECT_TRUE(platform.Requests().empty()) << args[1];
  }
}

// Names come as web, Api and are printed as Api, web, so the table sorts them, and the status
// field has no column. An empty list gives the warning even under -o json, so a script reading
// that output does not get "[]".
TEST(ListConfigs, Config) {
  list_cases::Run({
      {"names sorted",
       {"list", "configs", "-p", "p1", "-s", "st"},
       {{kStage + "/configs", Ok(R"([{"name":"web","status":"ok"},{"name":"Api","status":"x"}])")}},
       "┌────────┐\n"
       "| config |\n"
       "| ────── |\n"
       "| Api    |\n"
       "| web    |\n"
       "└────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/stages/st/configs"}},
      {"empty",
       {"list", "config", "-p", "p1", "-s", "st", "-o", "json"},
       {{kStage + "/configs", Ok("[]")}},
       " WARNING  No configs found for stage 'st' of project 'p1'\n"},
      {"failure",
       {"list", "config", "-p", "p1", "-s", "st"},
       {{kStage + "/configs", Denied()}},
       "  ERROR   Failed to get configs: denied\n",
       1},
  });
}

// Values in base64: "a\tb\nc", "x<zero-width space>y", a private-use character, none, empty.
const std::string kData = R"([{"key":"Z","value":"YQliCmM="},{"key":"A","value":"eOKAi3k="},)"
                          R"({"key":"pua","value":"7oCA"},{"key":"none"},{"key":"empty","value":""}])";

// Keys keep the received order, Z before A, unlike the sorted names of "list configs". The flag
// --with-values decides both the values query parameter and the second column: without it the
// values in the answer are ignored. Text may hold tabs and newlines, but the zero-width space and
// the private-use character turn a value into "<binary>". A missing value and an empty one both
// give a blank cell. An empty list prints a bare header here, not a warning.
TEST(ListConfigs, ConfigData) {
  // The tab takes no width in the layout: a and b count as 2 and get 6 spaces to fill the 8
  // columns of "<binary>". In the bad value case the first entry decodes well, yet no table
  // appears, so decoding has to finish before printing starts. "YQ" without its "==" is refused as
  // well, also reported at byte 0. JSON output skips decoding and keeps the base64. The name ".."
  // is refused because, as a path segment, configs/../data would resolve to st/data.
  list_cases::Run({
      {"keys in received order",
       {"list", "config-data", "web", "-p", "p1", "-s", "st"},
       {{kStage + "/configs/web/data", Ok(kData)}},
       "┌───────┐\n"
       "| keys  |\n"
       "| ───── |\n"
       "| Z     |\n"
       "| A     |\n"
       "| pua   |\n"
       "| none  |\n"
       "| empty |\n"
       "└───────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/stages/st/configs/web/data?values=false"}},
      {"values decoded or binary",
       {"list", "config-data", "web", "-p", "p1", "-s", "st", "--with-values"},
       {{kStage + "/configs/web/data", Ok(kData)}},
       "┌──────────────────┐\n"
       "| keys  | values   |\n"
       "| ──────────────── |\n"
       "| Z     | a\tb       |\n"
       "|       | c        |\n"
       "| ──────────────── |\n"
       "| A     | <binary> |\n"
       "| ──────────────── |\n"
       "| pua   | <binary> |\n"
       "| ──────────────── |\n"
       "| none  |          |\n"
       "| ──────────────── |\n"
       "| empty |          |\n"
       "└──────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/stages/st/configs/web/data?values=true"}},
      {"json keeps base64",
       {"list", "config-data", "web", "-p", "p1", "-s", "st", "--with-values", "-o", "json"},
       {{kStage + "/configs/web/data", Ok(R"([{"key":"Z","value":"YQliCmM="}])")}},
       "[{\"key\":\"Z\",\"value\":\"YQliCmM=\"}]\n"},
      {"empty is a header-only table",
       {"list", "config-data", "web", "-p", "p1", "-s", "st"},
       {{kStage + "/configs/web/data", Ok("[]")}},
       "┌──────┐\n"
       "| keys |\n"
       "| ──── |\n"
       "└──────┘\n"},
      {"a bad value prints no table",
       {"list", "config-data", "web", "-p", "p1", "-s", "st", "--with-values"},
       {{kStage + "/configs/web/data", Ok(R"([{"key":"ok","value":"YQ=="},{"key":"bad","value":"%%%"}])")}},
       "  ERROR   Failed to decode value: illegal base64 data at input byte 0\n",
       1},
      {"missing padding is refused",
       {"list", "config-data", "web", "-p", "p1", "-s", "st", "--with-values"},
       {{kStage + "/configs/web/data", Ok(R"([{"key":"k","value":"YQ"}])")}},
       "  ERROR   Failed to decode value: illegal base64 data at input byte 0\n",
       1},
      {"failure",
       {"list", "config-data", "web", "-p", "p1", "-s", "st"},
       {{kStage + "/configs/web/data", Denied()}},
       "  ERROR   Failed to get config-data: denied\n",
       1},
      {"argument required",
       {"list", "config-data", "-p", "p1", "-s", "st"},
       {},
       "  ERROR   command: accepts 1 arg(s), received 0\n",
       1,
       list_cases::kNoRequest},
      {"dot config refused",
       {"list", "config-data", "..", "-p", "p1", "-s", "st"},
       {},
       "  ERROR   Invalid value \"..\" for <config>: \".\" and \"..\" are not names\n",
       1},
  });
}

// The entries carry two providers, one and none. The fields tenant-id and sts-regional-endpoints
// have no place in the table and show up in the yaml case.
const std::string kIdentities =
    R"([{"identity":"z-both","aws":{"role-arn":"arn:aws:iam::1:role/r","sts-regional-endpoints":true},
  "azure":{"client-id":"cid","tenant-id":"tid"}},{"identity":"a-gcp","gcp":{"service-account":"sa@x"}},{"identity":"none"}])";

// Each provider takes a line of the iam cell. The Azure line brings 11 spaces of its own: 11 plus
// the 10 of "Azure: cid" plus 5 of padding make the 26 columns of the AWS line. Those spaces
// belong to the expected text and must not be tidied away.
TEST(ListConfigs, ConfigIdentity) {
  // In yaml, additionalproperties appears at each level of a record, as {} when there are no
  // unknown keys. The empty warning names the config together with project and stage, "cfg
  // (p1/st)", while the failure text speaks of configs, the same words as in "list config".
  list_cases::Run({
      {"received order, indented lines",
       {"list", "config-identity", "cfg", "-p", "p1", "-s", "st"},
       {{kStage + "/configs/cfg/identities", Ok(kIdentities)}},
       "┌───────────────────────────────────────┐\n"
       "| identity | iam                        |\n"
       "| ───────────────────────────────────── |\n"
       "| z-both   | AWS: arn:aws:iam::1:role/r |\n"
       "|          |            Azure: cid      |\n"
       "| ───────────────────────────────────── |\n"
       "| a-gcp    | GCP: sa@x                  |\n"
       "| ───────────────────────────────────── |\n"
       "| none     |                            |\n"
       "└───────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/stages/st/configs/cfg/identities"}},
      {"yaml shows every field",
       {"list", "config-identities", "cfg", "-p", "p1", "-s", "st", "-o", "yaml"},
       {{kStage + "/configs/cfg/identities", Ok(kIdentities)}},
       "- identity: z-both\n"
       "  aws:\n"
       "    role-arn: arn:aws:iam::1:role/r\n"
       "    sts-regional-endpoints: true\n"
       "    additionalproperties: {}\n"
       "  azure:\n"
       "    client-id: cid\n"
       "    tenant-id: tid\n"
       "    additionalproperties: {}\n"
       "  additionalproperties: {}\n"
       "- identity: a-gcp\n"
       "  gcp:\n"
       "    service-account: sa@x\n"
       "    additionalproperties: {}\n"
       "  additionalproperties: {}\n"
       "- identity: none\n"
       "  additionalproperties: {}\n"
       "\n"},
      {"empty",
       {"list", "config-identity", "cfg", "-p", "p1", "-s", "st", "-o", "json"},
       {{kStage + "/configs/cfg/identities", Ok("[]")}},
       " WARNING  No config-identities found for config 'cfg (p1/st)'\n"},
      {"failure",
       {"list", "config-identity", "cfg", "-p", "p1", "-s", "st"},
       {{kStage + "/configs/cfg/identities", Denied()}},
       "  ERROR   Failed to get configs: denied\n",
       1},
      {"argument required",
       {"list", "config-identity", "-p", "p1", "-s", "st"},
       {},
       "  ERROR   command: accepts 1 arg(s), received 0\n",
       1,
       list_cases::kNoRequest},
  });
}

// A backup counts as ready unless some component speaks against it. An empty storages array and a
// backup without components are ready; a storage with ready false, a storage without the ready key
// and storages set to null are not. Null and [] thus give opposite results, which a change in JSON
// handling could easily blur.
TEST(ListConfigs, Backup) {
  // The dates arrive as March, February, January, April and none. Rows are printed oldest first,
  // and the backup without a date takes the zero time, year 1, which puts it at the top.
  const std::string backups = R"([
    {"name":"b-ready","backup_ts":"2025-03-01T00:00:00Z","components":[{"storages":[]}]},
    {"name":"b-yellow","display_name":"nightly","backup_ts":"2025-02-01T00:00:00Z",
     "components":[{"storages":[{"ready":true},{}]}]},
    {"name":"b-red","backup_ts":"2025-01-01T00:00:00Z","components":[{"storages":[{"ready":false}]},{"name":"c"}]},
    {"name":"b-null","backup_ts":"2025-04-01T00:00:00Z","components":[{"storages":null}]},
    {"name":"b-undated"}])";
  // Yaml leaves a missing backup_ts out, where the table prints the zero time. The timestamp is
  // quoted there because it is a string that yaml readers could otherwise take for a date.
  list_cases::Run({
      {"status and order",
       {"list", "backup", "-p", "p1", "-s", "st"},
       {{kStage + "/backups", Ok(backups)}},
       "┌──────────────────────────────────────────────────────────────────┐\n"
       "| backup    | name    | created at                     | status    |\n"
       "| ──────────────────────────────────────────────────────────────── |\n"
       "| b-undated |         | Mon Jan 01 00:00:00 0001 (UTC) | ready     |\n"
       "| b-red     |         | Wed Jan 01 00:00:00 2025 (UTC) | not ready |\n"
       "| b-yellow  | nightly | Sat Feb 01 00:00:00 2025 (UTC) | not ready |\n"
       "| b-ready   |         | Sat Mar 01 00:00:00 2025 (UTC) | ready     |\n"
       "| b-null    |         | Tue Apr 01 00:00:00 2025 (UTC) | not ready |\n"
       "└──────────────────────────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/stages/st/backups"}},
      {"empty",
       {"list", "backups", "-p", "p1", "-s", "st", "-o", "json"},
       {{kStage + "/backups", Ok("[]")}},
       " WARNING  No backups found for stage 'st' of project 'p1'\n"},
      {"yaml in received order",
       {"list", "backups", "-p", "p1", "-s", "st", "-o", "yaml"},
       {{kStage + "/backups", Ok(R"([{"name":"b2"},{"name":"b1","backup_ts":"2025-01-01T00:00:00Z"}])")}},
       "- name: b2\n"
       "  additionalproperties: {}\n"
       "- name: b1\n"
       "  backup_ts: \"2025-01-01T00:00:00Z\"\n"
       "  additionalproperties: {}\n"
       "\n"},
      {"failure",
       {"list", "backup", "-p", "p1", "-s", "st"},
       {{kStage + "/backups", Denied()}},
       "  ERROR   Failed to get backups: denied\n",
       1},
      {"stage required",
       {"list", "backup", "-p", "p1"},
       {},
       "  ERROR   command: required flag(s) \"stage\" not set\n",
       1,
       list_cases::kNoRequest},
  });
}

}  // namespace
