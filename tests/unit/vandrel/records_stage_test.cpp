// Stage, outpost, release and continuous delivery records.
#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/model_continuous_delivery_configuration.hpp"
#include "vandrel/model_outpost_response.hpp"
#include "vandrel/model_release.hpp"
#include "vandrel/model_release_push.hpp"
#include "vandrel/model_stage.hpp"
#include "vandrel/model_stage_new.hpp"

namespace vandrel {
namespace {

using namespace record_test;

TEST(StageRecords, FullFixtures) {
  ExpectFullRoundTrip<Stage>(
      R"({"type":"qa","name":"test","outpost_uri":"outpost://rack4","status":"running","display_name":"Test",)"
      R"("deletion_due":"2026-03-01T00:00:00Z"})");
  ExpectFullRoundTrip<StageNew>(R"({"outpost_uri":"outpost://rack4","type":"dev","status":"suspended","display_name":"Dev"})");
  ExpectFullRoundTrip<OutpostResponse>(
      R"({"name":"rack4","uri":"outpost://rack4","description":"Rack 4","status":"in use","project":"shop",)"
      R"("stage":"test","last_ping":"2026-01-02T03:04:05.123Z","upgrade_available":"1.2.3"})");
  // This fixture nests a build and a configuration, and mixes a release time at -05:00 with build
  // times in UTC, so each timestamp has to keep its own offset.
  ExpectFullRoundTrip<Release>(
      R"({"name":"r1","status":"deployed","display_name":"First","active":true,"released_by":"5d0e6c8a",)"
      R"("release_ts":"2026-01-02T03:04:05-05:00","build":{"name":"master_b123","build_ts":"2026-01-02T03:04:05Z",)"
      R"("finished_ts":"2026-01-02T03:09:05Z","commit":"0123abcd","status":"succeeded"},)"
      R"("config":{"name":"default","status":"ready"}})");
  ExpectFullRoundTrip<ReleasePush>(R"({"build":"master_b123","config":"default"})");
  ExpectFullRoundTrip<ContinuousDeliveryConfiguration>(R"({"branch":"main","config":"default","active":true})");
}

TEST(StageRecords, DecodingTable) {
  // Required keys are checked at each level. `{"name":"r","build":{}}` passes the release's own
  // check and then fails on the build's `name`. A null build does the same, as null reads as an
  // empty build, while a null `config` is optional and is simply dropped. A `config` that is given
  // must be complete, so one without `status` fails the whole release. A build of the wrong JSON
  // type gives a type error that names `Build`.
  RunTable(Reencode<Release>,
           {
               {R"({"name":"r"})", "error: no value given for required property build"},
               {R"({"name":"r","build":{}})", "error: no value given for required property name"},
               {R"({"name":"r","build":{"name":"b"},"config":{"name":"c"}})", "error: no value given for required property status"},
               {R"({"status":"s"})", "error: no value given for required property name"},
               {R"({"name":"r","build":null})", "error: no value given for required property name"},
               {R"({"name":"r","build":{"name":"b"},"config":null})", R"({"build":{"name":"b"},"name":"r"})"},
               {R"({"name":"r","build":{"name":"b","x":[1]}})", R"({"build":{"name":"b","x":[1]},"name":"r"})"},
               {R"({"name":"r","build":"b"})", "error: json: cannot unmarshal string into value of type Build"},
           });
  // False is a value like any other: the key must be present, and it is written back rather than
  // being dropped as a default.
  RunTable(Reencode<ContinuousDeliveryConfiguration>,
           {
               {R"({"branch":"main"})", "error: no value given for required property active"},
               {R"({"branch":"main","active":false})", R"({"active":false,"branch":"main"})"},
           });
  // `ReleasePush` has no required keys, so an empty object decodes and stays empty.
  RunTable(Reencode<ReleasePush>, {{"{}", "{}"}, {R"({"build":"b1"})", R"({"build":"b1"})"}});
  RunTable(Reencode<OutpostResponse>, {{R"({"name":"o","uri":"u"})", "error: no value given for required property status"}});
  RunTable(Reencode<Stage>, {{R"({"type":"qa","name":"s"})", "error: no value given for required property status"}});
  // `StageNew` requires `type`, but the fixture's other keys are not all needed: further down a
  // stage with only a type encodes without them.
  RunTable(Reencode<StageNew>, {{R"({"status":"suspended"})", "error: no value given for required property type"}});

  Release release;
  ASSERT_FALSE(release.UnmarshalJSON(R"({"name":"r","build":{"name":"b"},"config":null})"));
  // The null `config` is read as unset, and the build beside it is still decoded in full.
  EXPECT_FALSE(release.HasConfig());
  EXPECT_EQ(release.GetBuild().GetName(), "b");
}

TEST(StageRecords, Encoding) {
  Release release;
  // The required build is written even when unset, and brings its own required `name` as an empty
  // string. Its optional fields, and those of the release, stay out.
  EXPECT_EQ(release.MarshalJSON().value, R"({"build":{"name":""},"name":""})");
  Build build;
  build.SetName("b1");
  build.SetCommit("c");
  release.SetBuild(build);
  // Once set, the build's optional `commit` appears, sorted before `name`. The release's own name
  // is still the empty default.
  EXPECT_EQ(release.MarshalJSON().value, R"({"build":{"commit":"c","name":"b1"},"name":""})");

  StageNew stage;
  stage.SetType("qa");
  EXPECT_EQ(stage.MarshalJSON().value, R"({"type":"qa"})");
  EXPECT_EQ(ReleasePush().MarshalJSON().value, "{}");
  // An unset required flag is written as false and an unset required string as empty, while
  // `ReleasePush` has nothing it must write.
  EXPECT_EQ(ContinuousDeliveryConfiguration().MarshalJSON().value, R"({"active":false,"branch":""})");
}

}  // namespace
}  // namespace vandrel
