// Project orientation over a fixture project with two active stages.

#include <gtest/gtest.h>

#include "on_fake.hpp"
#include "operations/orient.hpp"

namespace {

using namespace operations;
using nlohmann::json;
using ops_test::Of;
using ops_test::Sent;

using ops_test::kP;
using ops_test::kProject;
// These records have sorted keys and no spaces, so they can be spliced into expected texts
// unchanged. A suspended stage such as s2 still belongs to the active list; only the archived
// query gives kOld.
const std::string kS1 = R"({"name":"s1","status":"running","type":"dev"})";
const std::string kS2 = R"({"name":"s2","status":"suspended","type":"prod"})";
const std::string kOld = R"({"name":"old","status":"archived","type":"dev"})";
const std::string kRelease = R"({"build":{"name":"b1"},"name":"r1"})";
const std::string kFailure = R"({"messages":[{"type":"error","message":"x"}]})";

class Orient : public ops_test::OnFake {
 protected:
  // Hides the base's SetUp, which therefore has to be called by hand. Tests script over these
  // replies afterwards, and the later reply for a path then counts.
  void SetUp() override {
    OnFake::SetUp();
    ReplyJson("GET", kP, kProject);
    // Both stage lists share one path and differ in the query alone, which scripted replies
    // ignore, so a handler has to look at the target.
    fake.Handle("GET", kP + "/stages", [](const support::RecordedRequest& r) {
      return support::Answer::Json(200, r.target.find("archived=true") != std::string::npos ? "[" + kOld + "]"
                                                                                           : "[" + kS1 + "," + kS2 + "]");
    });
    // One stage with a component and one without, to show both forms of the snapshot.
    data.Components("p", "s1", json::array({{{"name", "api"}, {"status", "deployed"}}}));
    data.Components("p", "s2", json::array());
    ReplyJson("GET", kP + "/stages/s1/current-release", kRelease);
    ReplyJson("GET", kP + "/stages/s2/current-release", kRelease);
  }
};

TEST_F(Orient, EveryActiveStageWithItsComponentsAndRelease) {
  auto result = OrientProject(ctx, *client, {"p", false});
  // s2 has an empty component list, and its snapshot leaves the `components` key out instead of
  // writing [].
  EXPECT_EQ(Of(result).result,
            R"({"project":)" + kProject + R"(,"stages":[{"components":[{"name":"api","status":"deployed"}],)"
            R"("current_release":)" + kRelease + R"(,"stage":)" + kS1 + R"(},{"current_release":)" + kRelease +
                R"(,"stage":)" + kS2 + "}]}");
  EXPECT_EQ(result.err.Message(), "");
  // SetUp sends nothing, so counting from 0 shows the whole call. The order is part of the check:
  // project, stage list, then components before release, one stage finished before the next.
  EXPECT_EQ(SentFrom(0), (std::vector<Sent>{{"GET", kP, ""},
                                            {"GET", kP + "/stages?archived=false", ""},
                                            {"GET", kP + "/stages/s1/components", ""},
                                            {"GET", kP + "/stages/s1/current-release", ""},
                                            {"GET", kP + "/stages/s2/components", ""},
                                            {"GET", kP + "/stages/s2/current-release", ""}}));
}

TEST_F(Orient, AStagesFailedReadsGoIntoItsSnapshot) {
  // Both reads of s1 fail, one with a message and one with a bare status. Each becomes a line in
  // that stage's `errors`, led by the name of the read, and the call as a whole still succeeds.
  ReplyJson("GET", kP + "/stages/s1/components", kFailure, 500);
  ReplyJson("GET", kP + "/stages/s1/current-release", "", 404);
  auto result = OrientProject(ctx, *client, {"p", false});
  ASSERT_TRUE(result.value);
  EXPECT_EQ(result.err.Message(), "");
  const auto& stages = result.value->GetStages();
  ASSERT_EQ(stages.size(), 2u);
  EXPECT_EQ(vandrel::ToJsonText(stages[0]).value,
            R"({"errors":["list_components: failed to list components: x",)"
            R"("get_current_release: failed to get current release: 404 Not Found"],"stage":)" + kS1 + "}");
  // The failures of s1 do not stop the reads of s2.
  EXPECT_EQ(vandrel::ToJsonText(stages[1]).value, R"({"current_release":)" + kRelease + R"(,"stage":)" + kS2 + "}");
}

TEST_F(Orient, ArchivedStagesOnlyWhenAsked) {
  auto result = OrientProject(ctx, *client, {"p", true});
  ASSERT_TRUE(result.value);
  EXPECT_EQ(vandrel::ToJsonText(result.value->GetArchivedStages()).value, "[" + kOld + "]");
  // The archived list is read last, after the snapshots of the active stages.
  EXPECT_EQ(SentFrom(0).back(), (Sent{"GET", kP + "/stages?archived=true", ""}));

  // A failed archived list comes back beside what was read before it.
  fake.Handle("GET", kP + "/stages", [](const support::RecordedRequest& r) {
    if (r.target.find("archived=true") != std::string::npos) return support::Answer::Json(500, kFailure);
    return support::Answer::Json(200, "[" + kS1 + "]");
  });
  // Value and error are both set here, so a caller must not take an error to mean that there is no
  // value.
  auto partial = OrientProject(ctx, *client, {"p", true});
  EXPECT_EQ(partial.err.Message(), "failed to list stages: x");
  ASSERT_TRUE(partial.value);
  EXPECT_EQ(partial.value->GetStages().size(), 1u);
  // A list that failed is absent, which differs from an empty one.
  EXPECT_FALSE(partial.value->HasArchivedStages());
}

TEST_F(Orient, EmptyAndFailingProjects) {
  // The name is checked first. The request count has to be looked at now, before the calls below
  // send some.
  EXPECT_EQ(Of(OrientProject(ctx, *client, {"", true})).error, "project is required");
  EXPECT_TRUE(fake.Requests().empty());

  // Unlike components, an empty stage list is written as [].
  ReplyJson("GET", kP + "/stages", "[]");
  EXPECT_EQ(Of(OrientProject(ctx, *client, {"p", false})).result, R"({"project":)" + kProject + R"(,"stages":[]})");

  // Without the active list there is nothing to give back, so this failure leaves no value, unlike
  // that of the archived list.
  ReplyJson("GET", kP + "/stages", kFailure, 500);
  EXPECT_EQ(Of(OrientProject(ctx, *client, {"p", false})).error, "failed to list stages: x");
  EXPECT_EQ(Of(OrientProject(ctx, *client, {"p", false})).result, std::nullopt);
  // The stage list still fails too, but the project is read first and its error ends the call.
  ReplyJson("GET", kP, kFailure, 500);
  EXPECT_EQ(Of(OrientProject(ctx, *client, {"p", false})).error, "failed to get project: x");
}

}  // namespace
