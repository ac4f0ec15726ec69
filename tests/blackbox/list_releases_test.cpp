// "vandrel list release and list vulnerabilities" against the fake platform.

#include "list_cases.hpp"

namespace {

using list_cases::Denied;
using list_cases::Empty;
using list_cases::Ok;

// Like the other answer keys, this leaves out /v1. It must stay above kFindings, which is built
// from it during static initialization, and that runs in order of definition within a source file.
const std::string kProject = "/pipeline/projects/p1";

// Without -s the command shows the current release of each stage; with -s it shows the release
// history of that one stage. The two views differ in columns, in requests and in how they treat
// failures.
TEST(ListReleases, Release) {
  // The stages arrive as b, a, c and are handled as a, b, c, which fixes the order of the rows and
  // of the later requests. The suspended status of b replaces the "deployed" of its release, while
  // the running stage a shows the status of its release, "failed".
  const std::string stages =
      R"([{"name":"b","type":"qa","status":"suspended"},{"name":"a","type":"qa","status":"running"},
    {"name":"c","type":"qa","status":"running"}])";
  // The newer release comes first here and last in the table. Only r1 has a config and a display
  // name, so r2 gets "-" and a single line in the released column. Both were released by u1, which
  // exposes repeated lookups.
  const std::string history = R"([
    {"name":"r2","status":"pending","released_by":"u1","release_ts":"2025-02-01T00:00:00Z","build":{"name":"b2"}},
    {"name":"r1","status":"deployed","active":true,"display_name":"R1","released_by":"u1",
     "release_ts":"2025-01-01T00:00:00Z","build":{"name":"b1"},"config":{"name":"cfg","status":"ok"}}])";
  // A denied current release does not fail the view: stage c gets the placeholders "none" and "-"
  // and no user lookup. That makes six requests, one for the stages, two each for a and b, and one
  // for c. A failed user lookup in the history, by contrast, ends the command with exit code 1. An
  // empty display_name still takes its own line, hence the blank line above the date of a, while b
  // lacks the key and has one line. Under json the view prints the stages alone and reads no
  // releases.
  list_cases::Run({
      {"current view: one release and one user per stage",
       {"list", "release", "-p", "p1"},
       {{kProject + "/stages", Ok(stages)},
        {kProject + "/stages/a/current-release",
         Ok(R"({"name":"r","status":"failed","display_name":"","released_by":"u1","release_ts":"2025-01-01T00:00:00Z","build":{"name":"b1"}})")},
        {kProject + "/stages/b/current-release",
         Ok(R"({"name":"r","status":"deployed","released_by":"u1","release_ts":"2025-01-01T00:00:00Z","build":{"name":"b2"}})")},
        {kProject + "/stages/c/current-release", Denied()},
        {"/users/u1", Ok(R"({"uid":"u1","name":"Alice"})")}},
       "┌──────────────────────────────────────────────────────────────────────────────┐\n"
       "| stage | build | config | released                                | status    |\n"
       "| ──────────────────────────────────────────────────────────────────────────── |\n"
       "| a     | b1    | -      |                                         | failed    |\n"
       "|       |       |        | Wed Jan 01 00:00:00 2025 (UTC) by Alice |           |\n"
       "| b     | b2    | -      | Wed Jan 01 00:00:00 2025 (UTC) by Alice | suspended |\n"
       "| c     | none  | -      | -                                       | -         |\n"
       "└──────────────────────────────────────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/stages?archived=false", "GET /v1/pipeline/projects/p1/stages/a/current-release",
        "GET /v1/users/u1", "GET /v1/pipeline/projects/p1/stages/b/current-release", "GET /v1/users/u1",
        "GET /v1/pipeline/projects/p1/stages/c/current-release"}},
      {"current view json is the stages",
       {"list", "releases", "-p", "p1", "-o", "json"},
       {{kProject + "/stages", Ok(R"([{"name":"a","type":"qa","status":"running"}])")}},
       "[{\"name\":\"a\",\"status\":\"running\",\"type\":\"qa\"}]\n",
       0,
       {"GET /v1/pipeline/projects/p1/stages?archived=false"}},
      {"history oldest first",
       {"list", "release", "-p", "p1", "-s", "st"},
       {{kProject + "/stages/st/releases", Ok(history)}, {"/users/u1", Ok(R"({"uid":"u1","name":"Alice"})")}},
       "┌─────────────────────────────────────────────────────────────────────┐\n"
       "| build | config | released                                | status   |\n"
       "| ─────────────────────────────────────────────────────────────────── |\n"
       "| b1    | cfg    | R1                                      | deployed |\n"
       "|       |        | Wed Jan 01 00:00:00 2025 (UTC) by Alice |          |\n"
       "| b2    | -      | Sat Feb 01 00:00:00 2025 (UTC) by Alice | pending  |\n"
       "└─────────────────────────────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/stages/st/releases", "GET /v1/users/u1", "GET /v1/users/u1"}},
      {"empty history is a header",
       {"list", "release", "-p", "p1", "-s", "st"},
       {{kProject + "/stages/st/releases", Ok("[]")}},
       "┌────────────────────────────────────┐\n"
       "| build | config | released | status |\n"
       "| ────────────────────────────────── |\n"
       "└────────────────────────────────────┘\n"},
      {"failed user lookup",
       {"list", "release", "-p", "p1", "-s", "st"},
       {{kProject + "/stages/st/releases", Ok(history)}, {"/users/u1", Empty(500)}},
       "  ERROR   Failed to get user: 500 Internal Server Error\n",
       1},
      {"failed stages",
       {"list", "release", "-p", "p1"},
       {{kProject + "/stages", Denied()}},
       "  ERROR   Failed to get stages: denied\n",
       1},
      {"failed history",
       {"list", "release", "-p", "p1", "-s", "st"},
       {{kProject + "/stages/st/releases", Denied()}},
       "  ERROR   Failed to get releases: denied\n",
       1},
  });
}

const std::string kSummary =
    R"({"per_component":[{"component":"web","totals":{"HIGH":2.0,"LOW":2.9,"CRITICAL":11}},{"component":"db"}]})";
// The four findings arrive out of severity order and with different gaps. CVE-1 has each field
// that the detail view prints, M-1 lacks path, versions, links and modification date, and W-1 has
// a severity outside the known ones and no package. The long title forces a wrap: "a title that is
// longer than" takes 27 characters, and adding " thirty" would make 34.
const std::string kReport = R"({"vulnerabilities":[
  {"vulnerability_id":"L-1","severity":"LOW","title":"a low one","pkg_name":"libl","published_ts":"2024-01-02T00:00:00Z"},
  {"vulnerability_id":"CVE-1","severity":"CRITICAL","title":"a title that is longer than thirty characters",
   "pkg_name":"p","pkg_path":"/x","installed_version":"1.0","fixed_version":"1.1","primary_url":"https://u/1",
   "description":"d","published_ts":"2024-01-02T00:00:00Z","last_modified_ts":"2024-02-03T00:00:00Z",
   "references":["https://r/1","https://r/2"]},
  {"vulnerability_id":"W-1","severity":"WEIRD","title":"w","published_ts":"2024-01-02T00:00:00Z"},
  {"vulnerability_id":"M-1","severity":"MEDIUM","title":"m","pkg_name":"libm","published_ts":"2024-01-02T00:00:00Z"}]})";
// Used by the cases that pass "-c web"; the overview reads the shorter path without a component.
const std::string kFindings = kProject + "/builds/b1/components/web/vulnerabilities";

// Three views share this command. Without -c it prints counts per component and ignores --id, as
// the first case shows. With -c it lists the findings of that component, and with -c and --id it
// prints one finding. The list goes from CRITICAL down to LOW, and the unknown severity WEIRD
// comes last with a blank in place of its name. Yaml skips that sort, and JSON keeps the text
// WEIRD. The aliases cve, cves and vulns are covered along the way.
TEST(ListReleases, Vulnerabilities) {
  // The detail view shows primary_url alone under "Reference:"; --all-references changes the label
  // to "References:" and lists primary_url before the others. Without a modification date the
  // heading drops its "last modified" part, but the body line prints the zero time. A missing
  // fixed version becomes "-" in the list and a pointer to the references in the detail. An
  // unknown id gives a warning even under json. A null report with --id prints a warning and then
  // an error line, whereas a null summary in the overview prints the warning alone.
  list_cases::Run({
      {"overview right-aligned, truncated counts",
       {"list", "vulnerabilities", "b1", "-p", "p1", "--id", "X"},
       {{kProject + "/builds/b1/vulnerabilities", Ok(kSummary)}},
       "┌──────────────────────────────────────────────────────┐\n"
       "| component | critical | high | medium | low | unknown |\n"
       "| ──────────────────────────────────────────────────── |\n"
       "|       web |       11 |    2 |      0 |   2 |       0 |\n"
       "| ──────────────────────────────────────────────────── |\n"
       "|        db |        0 |    0 |      0 |   0 |       0 |\n"
       "└──────────────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/builds/b1/vulnerabilities"}},
      {"overview json is the summary",
       {"list", "cve", "b1", "-p", "p1", "-o", "json"},
       {{kProject + "/builds/b1/vulnerabilities", Ok(R"({"per_component":[]})")}},
       "{\"per_component\":[]}\n"},
      {"no summary",
       {"list", "vulns", "b1", "-p", "p1"},
       {{kProject + "/builds/b1/vulnerabilities", Ok("null")}},
       " WARNING  No vulnerabilities found for build 'b1'\n"},
      {"failure",
       {"list", "vulnerabilities", "b1", "-p", "p1"},
       {{kProject + "/builds/b1/vulnerabilities", Denied()}},
       "  ERROR   Failed to get vulnerabilities: denied\n",
       1},
      {"component view by weight",
       {"list", "cves", "b1", "-p", "p1", "-c", "web"},
       {{kFindings, Ok(kReport)}},
       "┌───────────────────────────────────────────────────────────────────────────────┐\n"
       "| severity | title                       | package | fix available | published  |\n"
       "| ───────────────────────────────────────────────────────────────────────────── |\n"
       "| CRITICAL | a title that is longer than | p       | 1.1           | Jan 2 2024 |\n"
       "| CVE-1    | thirty characters           |         |               |            |\n"
       "| ───────────────────────────────────────────────────────────────────────────── |\n"
       "| MEDIUM   | m                           | libm    | -             | Jan 2 2024 |\n"
       "| M-1      |                             |         |               |            |\n"
       "| ───────────────────────────────────────────────────────────────────────────── |\n"
       "| LOW      | a low one                   | libl    | -             | Jan 2 2024 |\n"
       "| L-1      |                             |         |               |            |\n"
       "| ───────────────────────────────────────────────────────────────────────────── |\n"
       "|          | w                           |         | -             | Jan 2 2024 |\n"
       "| W-1      |                             |         |               |            |\n"
       "└───────────────────────────────────────────────────────────────────────────────┘\n",
       0,
       {"GET /v1/pipeline/projects/p1/builds/b1/components/web/vulnerabilities"}},
      {"component yaml unsorted",
       {"list", "cve", "b1", "-p", "p1", "-c", "web", "-o", "yaml"},
       {{kFindings,
         Ok(R"({"vulnerabilities":[{"vulnerability_id":"L-1","severity":"LOW"},{"vulnerability_id":"C","severity":"CRITICAL"}]})")}},
       "vulnerabilities:\n"
       "  - vulnerability_id: L-1\n"
       "    severity: LOW\n"
       "    additionalproperties: {}\n"
       "  - vulnerability_id: C\n"
       "    severity: CRITICAL\n"
       "    additionalproperties: {}\n"
       "additionalproperties: {}\n"
       "\n"},
      {"detail",
       {"list", "cve", "b1", "-p", "p1", "-c", "web", "--id", "CVE-1"},
       {{kFindings, Ok(kReport)}},
       "┌─────────────────────────────────────────────────────────┐\n"
       "| CRITICAL CVE-1 - Jan 2 2024 (last modified: Feb 3 2024) |\n"
       "| ─────────────────────────────────────────────────────── |\n"
       "| a title that is longer than thirty characters           |\n"
       "|                                                         |\n"
       "| Package: p                                              |\n"
       "| Path: /x                                                |\n"
       "| Installed Version: 1.0                                  |\n"
       "| Fixed Version: 1.1                                      |\n"
       "| Last Modified: Sat Feb 03 00:00:00 2024 (UTC)           |\n"
       "|                                                         |\n"
       "| Description:                                            |\n"
       "| d                                                       |\n"
       "|                                                         |\n"
       "| Reference: https://u/1                                  |\n"
       "└─────────────────────────────────────────────────────────┘\n"},
      {"detail with all references",
       {"list", "cve", "b1", "-p", "p1", "-c", "web", "--id", "CVE-1", "--all-references"},
       {{kFindings, Ok(kReport)}},
       "┌─────────────────────────────────────────────────────────┐\n"
       "| CRITICAL CVE-1 - Jan 2 2024 (last modified: Feb 3 2024) |\n"
       "| ─────────────────────────────────────────────────────── |\n"
       "| a title that is longer than thirty characters           |\n"
       "|                                                         |\n"
       "| Package: p                                              |\n"
       "| Path: /x                                                |\n"
       "| Installed Version: 1.0                                  |\n"
       "| Fixed Version: 1.1                                      |\n"
       "| Last Modified: Sat Feb 03 00:00:00 2024 (UTC)           |\n"
       "|                                                         |\n"
       "| Description:                                            |\n"
       "| d                                                       |\n"
       "|                                                         |\n"
       "| References:                                             |\n"
       "| https://u/1                                             |\n"
       "| https://r/1                                             |\n"
       "| https://r/2                                             |\n"
       "└─────────────────────────────────────────────────────────┘\n"},
      {"detail without fix or path",
       {"list", "cve", "b1", "-p", "p1", "-c", "web", "--id", "M-1"},
       {{kFindings, Ok(kReport)}},
       "┌───────────────────────────────────────────────────────────────┐\n"
       "| MEDIUM M-1 - Jan 2 2024                                       |\n"
       "| ───────────────────────────────────────────────────────────── |\n"
       "| m                                                             |\n"
       "|                                                               |\n"
       "| Package: libm                                                 |\n"
       "| Path: -                                                       |\n"
       "| Installed Version:                                            |\n"
       "| Fixed Version: See references below for potential mitigations |\n"
       "| Last Modified: Mon Jan 01 00:00:00 0001 (UTC)                 |\n"
       "|                                                               |\n"
       "| Description:                                                  |\n"
       "|                                                               |\n"
       "|                                                               |\n"
       "| Reference:                                                    |\n"
       "└───────────────────────────────────────────────────────────────┘\n"},
      {"detail json is the one record",
       {"list", "cve", "b1", "-p", "p1", "-c", "web", "--id", "W-1", "-o", "json"},
       {{kFindings, Ok(kReport)}},
       "{\"published_ts\":\"2024-01-02T00:00:00Z\",\"severity\":\"WEIRD\",\"title\":\"w\",\"vulnerability_id\":\"W-1\"}"
       "\n"},
      {"unknown id, also json",
       {"list", "cve", "b1", "-p", "p1", "-c", "web", "--id", "NOPE", "-o", "json"},
       {{kFindings, Ok(kReport)}},
       " WARNING  No vulnerability found for id 'NOPE'\n"},
      {"detail without report",
       {"list", "cve", "b1", "-p", "p1", "-c", "web", "--id", "X"},
       {{kFindings, Ok("null")}},
       " WARNING  No vulnerabilities found for component 'web'\n"
       "  ERROR   no vulnerabilities found for component 'web'\n"},
      {"no build",
       {"list", "vulnerabilities", "-p", "p1"},
       {},
       "  ERROR   command: accepts 1 arg(s), received 0\n",
       1,
       list_cases::kNoRequest},
  });
}

}  // namespace
