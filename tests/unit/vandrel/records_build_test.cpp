// Build, commit and vulnerability records.
#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/model_build.hpp"
#include "vandrel/model_build_push.hpp"
#include "vandrel/model_git_commit_log.hpp"
#include "vandrel/model_vulnerability_report.hpp"
#include "vandrel/model_vulnerability_summary.hpp"

namespace vandrel {
namespace {

using namespace record_test;

// ExpectFullRoundTrip fails on a key the record doesn't know, a field left absent and an empty
// list or map, at every depth. A field added to one of these records therefore needs a value here
// too. Key order in a fixture is free, because the output is compared with the fixture's sorted
// form.
TEST(BuildRecords, FullFixtures) {
  ExpectFullRoundTrip<Build>(
      R"({"name":"master_b123","build_ts":"2026-01-02T03:04:05Z","finished_ts":"2026-01-02T03:09:05.25+01:00",)"
      R"("commit":"0123abcd","status":"succeeded"})");
  ExpectFullRoundTrip<BuildPush>(R"({"force_build":true,"branch":"main","commit":"0123abcd"})");
  // A time that a timestamp field would rewrite (the zero fraction) must come back as sent.
  ExpectFullRoundTrip<GitCommitLog>(
      R"({"author":"Ann <ann@example.com>","commit":"0123abcd","timestamp":"2026-01-02T03:04:05.000+00:00","message":"Fix the cart"})");
  ExpectFullRoundTrip<VulnerabilityReport>(
      R"({"scan_provider":"scanner","scanned_ts":"2026-01-02T03:04:05Z","vulnerabilities":[{"vulnerability_id":"CVE-2026-0001",)"
      R"("pkg_name":"libz","pkg_path":"/usr/lib/libz.so","installed_version":"1.2.0","fixed_version":"1.2.1",)"
      R"("primary_url":"https://example.com/CVE-2026-0001","title":"Overflow","description":"A long text",)"
      R"("severity":"HIGH","published_ts":"2026-01-01T00:00:00Z","last_modified_ts":"2026-01-02T00:00:00.123456789Z",)"
      R"("references":["https://example.com/a","https://example.com/b"]}]})");
  // 0.1 has no exact float form, so the encoder must write it back as 0.1 and not as the digits of
  // the value widened to double. Whole totals such as 2 must come back without a decimal point.
  ExpectFullRoundTrip<VulnerabilitySummary>(
      R"({"scanned_ts":"2026-01-02T03:04:05Z","totals":{"CRITICAL":0,"HIGH":2,"LOW":0.1},)"
      R"("per_component":[{"component":"web","totals":{"HIGH":2,"LOW":1}}]})");
}

TEST(BuildRecords, DecodingTable) {
  // A required key must be present but may be null, which gives an empty string. A build_ts that
  // can't be read as a time is dropped without an error, so the output holds only the name.
  RunTable(Reencode<Build>, {
                                {R"({"status":"running"})", "error: no value given for required property name"},
                                {R"({"name":null})", R"({"name":""})"},
                                {R"({"name":"b","build_ts":"yesterday"})", R"({"name":"b"})"},
                            });
  RunTable(Reencode<GitCommitLog>, {
                                       {R"({"timestamp":"not-a-time"})", R"({"timestamp":"not-a-time"})"},
                                       {"null", "{}"},
                                   });
  // The largest float is about 3.4e38, so 1e39 is refused, and the message shows the number as
  // 1e+39. Null totals leave the field absent, while an empty object stays set and is written
  // again.
  RunTable(Reencode<VulnerabilitySummaryPerComponentInner>,
           {
               {R"({"totals":{"HIGH":2,"LOW":1}})", R"({"totals":{"HIGH":2,"LOW":1}})"},
               {R"({"totals":{"LOW":0.1}})", R"({"totals":{"LOW":0.1}})"},
               {R"({"totals":{"LOW":1e39}})",
                "error: json: cannot unmarshal number 1e+39 into field VulnerabilitySummaryPerComponentInner.totals of type float32"},
               {R"({"totals":null})", "{}"},
               {R"({"totals":{}})", R"({"totals":{}})"},
           });
  // A null list element is kept as an empty record, so the list still has two entries. The null
  // references count as absent.
  RunTable(Reencode<VulnerabilityReport>, {
                                              {R"({"vulnerabilities":[]})", R"({"vulnerabilities":[]})"},
                                              {R"({"scan_provider":"s"})", R"({"scan_provider":"s"})"},
                                              {R"({"vulnerabilities":[null,{"references":null}]})", R"({"vulnerabilities":[{},{}]})"},
                                          });

  VulnerabilitySummaryPerComponentInner inner;
  ASSERT_FALSE(inner.UnmarshalJSON(R"({"totals":{"HIGH":2,"LOW":1}})"));
  EXPECT_EQ(inner.GetTotals(), (Map<float>{{"HIGH", 2.0f}, {"LOW", 1.0f}}));
}

// A default-constructed push leaves force_build absent and writes no key, while NewBuildPush sets
// it to false, which is written.
TEST(BuildRecords, PushCarriesForceBuildOnlyFromItsConstructor) {
  EXPECT_EQ(NewBuildPush().MarshalJSON().value, R"({"force_build":false})");
  EXPECT_EQ(BuildPush().MarshalJSON().value, "{}");
  BuildPush push = NewBuildPush();
  push.SetBranch("main");
  push.SetForceBuild(true);
  EXPECT_FALSE(push.HasCommit());
  EXPECT_EQ(push.MarshalJSON().value, R"({"branch":"main","force_build":true})");
}

}  // namespace
}  // namespace vandrel
