// The release wait: when a stage counts as settled on a release, what each check reads, and the
// image label that tells an instance's build.

#include <gtest/gtest.h>

#include <chrono>

#include "on_fake.hpp"
#include "operations/release_settlement.hpp"
#include "operations/releases.hpp"
#include "operations/wait_release.hpp"
#include "support/fake_clock.hpp"

namespace {

using namespace std::chrono_literals;
using namespace operations;
using nlohmann::json;
using ops_test::Of;
using ops_test::Sent;

using ops_test::kS;
const std::string kManifest = "/v1/pipeline/projects/p/builds/b1/manifest";
using ops_test::kStart;

json Instance(const std::string& build, const std::string& status) { return {{"build", build}, {"status", status}}; }

class ReleaseWait : public ops_test::OnFake {
 protected:
  // One component "api" of image registry:5000/team/api:1.4.2, deployed and running the release's
  // build on a running stage whose current release is r1 on build b1.
  void SetUp() override {
    // The base set-up comes first because Settled() stores its answers in members inherited from
    // it.
    OnFake::SetUp();
    Settled();
  }
  // Also called in the middle of tests: a later answer for the same path takes the place of the
  // earlier one, so this undoes whatever a previous case changed.
  void Settled() {
    data.Stage("p", "s", {{"name", "s"}, {"status", "running"}, {"type", "dev"}});
    CurrentRelease("r1");
    ReplyJson("GET", kManifest,
              R"({"components":[{"name":"api","docker":{"image":"registry:5000/team/api:1.4.2"}}]})");
    data.Components("p", "s", json::array({{{"name", "api"}, {"status", "deployed"}}}));
    // The instance's label has to match the image in the manifest: the last path part "api:1.4.2"
    // becomes "api_1.4.2". If the two drift apart, the instance counts as one of another build and
    // the stage no longer settles.
    ApiStatus(json::array({Instance("api_1.4.2", "running")}), json::array({{{"ready", true}}}));
  }
  // The build stays b1 whatever the name, so a different current release still leads to the same
  // manifest path.
  void CurrentRelease(const std::string& name) {
    ReplyJson("GET", kS + "/current-release", R"({"name":")" + name + R"(","build":{"name":"b1"}})");
  }
  void ApiStatus(const json& instances, const json& ingresses) {
    data.ComponentStatus("p", "s", "api",
                         {{"name", "api"}, {"status", "deployed"}, {"instances", instances}, {"ingresses", ingresses}});
  }
  // Checks every 20ms on a fake clock. The default limit of 100ms leaves room for several checks,
  // so a stage that never settles ends in a time-out and not at its first look.
  Result<WaitForReleaseResult> Wait(std::chrono::nanoseconds timeout = 100ms) {
    auto [faked, clock] = support::WithFakeClock(ctx, kStart);
    return WaitForRelease(faked, *client, {"p", "s", "r1", 20ms, timeout, nullptr});
  }
  // Counts from the start of the test, not since the last wait; a test that waits more than once
  // has to subtract an earlier count.
  std::size_t Count(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : fake.Requests()) n += r.path == path;
    return n;
  }
};

TEST_F(ReleaseWait, ReleaseIsRequired) {
  // The empty release is refused before the stage is read, so no request goes out even though the
  // other names are valid.
  auto result = WaitForRelease(ctx, *client, {"p", "s", "", 0s, 0s, nullptr});
  EXPECT_EQ(Of(result).error, "release is required");
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(ReleaseWait, SettledAtTheFirstCheck) {
  std::vector<std::string> seen;
  auto [faked, clock] = support::WithFakeClock(ctx, kStart);
  // With interval and limit both zero one full check still takes place, so a stage that is already
  // settled succeeds instead of timing out.
  auto result = WaitForRelease(faked, *client,
                               {"p", "s", "r1", 0s, 0s, [&](const WaitProgress& p) { seen.push_back(p.Status); }});
  EXPECT_EQ(Of(result).result,
            R"({"active":true,"all_ready":true,"components":[{"name":"api","status":"deployed"}],)"
            R"("current_release":{"build":{"name":"b1"},"name":"r1"},"succeeded":true,"suspended":false,"timed_out":false})");
  EXPECT_EQ(result.err.Message(), "");
  // The order follows from what each read needs: the current release names build b1, whose
  // manifest is read next, and the component list decides whose status is asked for.
  EXPECT_EQ(SentFrom(0), (std::vector<Sent>{{"GET", kS, ""},
                                            {"GET", kS + "/current-release", ""},
                                            {"GET", kManifest, ""},
                                            {"GET", kS + "/components", ""},
                                            {"GET", kS + "/components/api/status", ""}}));
  // One check makes one progress report, which joins the current release and each component's
  // status into a single line.
  EXPECT_EQ(seen, std::vector<std::string>{"current release r1; api deployed"});
}

TEST_F(ReleaseWait, NotSettledYet) {
  struct Case {
    const char* name;
    std::function<void()> change;
    // Whether the wanted release is the current one. It stays true where only components or
    // instances lag behind, and is false for "R1", because release names are compared exactly.
    bool active = true;
  };
  const Case cases[] = {
      {"an instance of the old build still runs",
       [&] {
         // The new build is already running here, but that is not enough: one remaining instance
         // labelled api_1.4.1 keeps the component unsettled.
         ApiStatus(json::array({Instance("api_1.4.2", "running"), Instance("api_1.4.1", "running")}),
                   json::array({{{"ready", true}}}));
       }},
      {"an instance is not running yet",
       [&] { ApiStatus(json::array({Instance("api_1.4.2", "pending")}), json::array()); }},
      {"an ingress is not ready",
       [&] { ApiStatus(json::array({Instance("api_1.4.2", "running")}), json::array({{{"ready", false}}})); }},
      {"a component is deploying",
       [&] { data.Components("p", "s", json::array({{{"name", "api"}, {"status", "deploying"}}})); }},
      {"another release in another letter case is current", [&] { CurrentRelease("R1"); }, false},
  };
  for (const Case& c : cases) {
    // Puts every answer back before the one change, so that each case differs from the settled
    // stage in a single point.
    Settled();
    c.change();
    auto result = Wait();
    // Running out of time is an outcome and not an error: there is a value with timed_out set, and
    // the error message stays empty.
    ASSERT_TRUE(result.value) << c.name;
    EXPECT_EQ(result.err.Message(), "") << c.name;
    EXPECT_TRUE(result.value->GetTimedOut()) << c.name;
    EXPECT_FALSE(result.value->GetSucceeded()) << c.name;
    EXPECT_EQ(result.value->GetActive(), c.active) << c.name;
    // An inactive release inspects nothing, so only a moving component holds it back there.
    if (c.active) {
      EXPECT_FALSE(result.value->GetAllReady()) << c.name;
    }
  }
}

// "failed" is a final status, so the wait ends at once instead of running into its limit.
// Readiness and success are judged apart: all_ready is true while succeeded is false.
TEST_F(ReleaseWait, AFailedComponentEndsTheWaitWithoutSuccess) {
  data.Components("p", "s",
                  json::array({{{"name", "api"}, {"status", "deployed"}}, {{"name", "worker"}, {"status", "failed"}}}));
  auto result = Wait();
  EXPECT_EQ(Of(result).result,
            R"({"active":true,"all_ready":true,"components":[{"name":"api","status":"deployed"},)"
            R"({"name":"worker","status":"failed"}],"current_release":{"build":{"name":"b1"},"name":"r1"},)"
            R"("succeeded":false,"suspended":false,"timed_out":false})");
}

TEST_F(ReleaseWait, ACrashingInstanceOfTheReleaseIsSettledButFailed) {
  // A crash loop of the release's own build will not be waited out: it counts as settled, which
  // gives all_ready without a time-out, and as failed, which denies success.
  ApiStatus(json::array({Instance("api_1.4.2", "crashloop")}), json::array());
  auto result = Wait();
  ASSERT_TRUE(result.value);
  EXPECT_FALSE(result.value->GetTimedOut());
  EXPECT_TRUE(result.value->GetAllReady());
  EXPECT_FALSE(result.value->GetSucceeded());
}

TEST_F(ReleaseWait, ASuspendedStageIsDoneWithoutInspectingComponents) {
  // The capital letter is deliberate input: the stage status is matched without regard to letter
  // case.
  data.Stage("p", "s", {{"name", "s"}, {"status", "Suspended"}, {"type", "dev"}});
  auto result = Wait();
  ASSERT_TRUE(result.value);
  EXPECT_TRUE(result.value->GetSuspended());
  EXPECT_TRUE(result.value->GetSucceeded());
  EXPECT_FALSE(result.value->GetTimedOut());
  // A suspended stage has no instances to judge, so neither the manifest nor a component's status
  // is requested; success comes from the stage's status alone.
  EXPECT_EQ(Count(kManifest), 0u);
  EXPECT_EQ(Count(kS + "/components/api/status"), 0u);
}

TEST_F(ReleaseWait, AScheduledComponentIsNotInspected) {
  data.Components("p", "s", json::array({{{"name", "api"}, {"status", "deployed"}, {"scheduled", {{"config", "0 * * * *"}}}}}));
  // An old build with a failed instance would spoil the result if it were read. Success together
  // with a count of zero shows that the schedule keeps the component out of inspection.
  ApiStatus(json::array({Instance("api_1.4.1", "failed")}), json::array());
  auto result = Wait();
  ASSERT_TRUE(result.value);
  EXPECT_TRUE(result.value->GetSucceeded());
  EXPECT_EQ(Count(kS + "/components/api/status"), 0u);
}

// With nothing to wait for, all_ready holds trivially. The list is written as [] here, unlike the
// null of a wait that timed out early.
TEST_F(ReleaseWait, AStageWithoutComponents) {
  data.Components("p", "s", json::array());
  auto result = Wait();
  ASSERT_TRUE(result.value);
  EXPECT_EQ(Of(result).result,
            R"({"active":true,"all_ready":true,"components":[],"current_release":{"build":{"name":"b1"},"name":"r1"},)"
            R"("succeeded":true,"suspended":false,"timed_out":false})");
}

TEST_F(ReleaseWait, TheManifestIsReadOncePerCall) {
  // The first manifest lists no components and the second has no body at all. Both leave "api"
  // without a label to compare, and both have to be remembered as already read.
  for (const std::string manifest : {R"({"components":[]})", ""}) {
    // An absent manifest makes no labels either, and is not read again.
    Settled();
    Reply("GET", kManifest,
                            manifest.empty() ? support::Answer{200, {}, "", {}, ""} : support::Answer::Json(200, manifest));
    // A pending instance keeps the component unsettled whatever its label, which forces repeated
    // checks until the limit.
    ApiStatus(json::array({Instance("b1", "pending")}), json::array());
    // The fake keeps the requests of both rounds, so the count from before this wait is taken off
    // to get its own manifest reads.
    std::size_t before = Count(kManifest);
    auto result = Wait(200ms);
    ASSERT_TRUE(result.value);
    EXPECT_TRUE(result.value->GetTimedOut());
    EXPECT_GE(Count(kS + "/components/api/status"), 3u);
    EXPECT_EQ(Count(kManifest) - before, 1u);
  }
}

TEST_F(ReleaseWait, AFailingReadEndsTheWait) {
  // A failed read is final: there is no retry until the limit and no partial result, only the
  // error with the name of the step that failed.
  ReplyJson("GET", kS + "/current-release", "", 404);
  auto result = Wait();
  EXPECT_EQ(Of(result).result, std::nullopt);
  EXPECT_EQ(result.err.Message(), "failed to get current release: 404 Not Found");
}

TEST_F(ReleaseWait, TimeOutBeforeASecondCheckHasNoComponents) {
  CurrentRelease("r0");
  auto [faked, clock] = support::WithFakeClock(ctx, kStart);
  // The interval of 10s is longer than the limit of 1s, so time runs out during the first pause.
  // The result then carries no reading: current_release is null although the fake answers r0, and
  // components is null and not an empty list.
  auto result = WaitForRelease(faked, *client, {"p", "s", "r1", 10s, 1s, nullptr});
  EXPECT_EQ(Of(result).result,
            R"({"active":false,"all_ready":false,"components":null,"current_release":null,"succeeded":false,)"
            R"("suspended":false,"timed_out":true})");
}

TEST(ImageBuildLabel, FromTheImageOrTheBuild) {
  struct Case {
    std::string image, build, label;
  };
  // The label is the last path part, with the tag joined by an underscore. The colon in
  // "registry:5000" belongs to the host and is no tag, a digest after "@" is dropped, and "api:"
  // has an empty tag and gives plain "api". An empty reference or one with capitals, such as
  // "Team/API", does not match and gives the build name instead.
  const Case cases[] = {
      {"registry:5000/team/api:1.4.2", "b1", "api_1.4.2"},
      {"nginx", "b1", "nginx"},
      {"team/web@sha256:" + std::string(64, 'f'), "b1", "web"},
      {"", "b1", "b1"},
      {"Team/API", "b1", "b1"},
      {"api:", "b1", "api"},
      {"localhost/a/b:v", "b1", "b_v"},
      {"averyveryverylongimagenamewithoutslashes", "b1", "averyveryverylongimagenamewithoutslashes"},
  };
  for (const Case& c : cases) EXPECT_EQ(imageBuildLabel(c.image, c.build), c.label) << c.image;
}

TEST(ImageBuildLabel, AdversarialNamesEndQuickly) {
  // Each of these makes a backtracking engine try exponentially many splits of the name before it
  // gives up; the pattern's engine answers in linear time.
  const std::string repeated = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += "a-";
    return s;
  }();
  // Each name is acceptable up to its last character, where "!" or the capital "A" rules it out,
  // so the match fails as late as possible and the build name b1 is returned.
  for (const std::string& image : {std::string(40, 'a') + "!", repeated + "!", repeated + "/" + repeated + "A"}) {
    EXPECT_EQ(imageBuildLabel(image, "b1"), "b1");
  }
}

TEST(ReleaseSettlement, MatchersAndTerminalStatuses) {
  vandrel::ProjectManifest manifest;
  vandrel::List<vandrel::ManifestComponent> components(3);
  components[0].SetName("api");
  vandrel::ManifestContainerImageRef image;
  image.SetImage("team/api:2");
  components[0].SetDocker(image);
  components[1].SetName("web");
  components[2].SetName("api");
  components[2].SetDocker(image);
  image.SetImage("api:3");
  components[2].SetDocker(image);
  manifest.SetComponents(components);
  // "api" occurs twice and the later component wins: the first would give api_2, the third gives
  // api_3. "web" has no image, so its label is the build name.
  EXPECT_EQ(releaseBuildMatchers(manifest, "b1"), (BuildMatchers{{"api", "api_3"}, {"web", "b1"}}));
  // Without a manifest the map is empty; the build name is not filled in, as no component names
  // are known.
  EXPECT_TRUE(releaseBuildMatchers(std::nullopt, "b1").empty());

  // Statuses that mean a change is still under way, in mixed letter case because the comparison
  // ignores it.
  for (const char* moving : {"pending", "Starting", "stopping", "rolling", "DEPLOYING"}) {
    EXPECT_FALSE(isComponentTerminal(moving)) << moving;
  }
  // An empty status is final too, so a component that reports none does not hold up the wait.
  for (const char* still : {"", "deployed", "failed", "stopped"}) EXPECT_TRUE(isComponentTerminal(still)) << still;
}

TEST(ReleaseSettlement, InstancesWithoutALabelCountAsTheRelease) {
  vandrel::DeployedComponentStatus status;
  status.SetStatus("deployed");
  vandrel::List<vandrel::DeployedInstance> instances(2);
  instances[0].SetStatus("running");  // no build label
  instances[1].SetStatus("running");
  instances[1].SetBuild("api_1");
  status.SetInstances(instances);
  // With no label to compare, every instance is taken as one of the release, and both are running.
  Settlement withoutMatcher = instancesSettled(status, std::nullopt);
  EXPECT_TRUE(withoutMatcher.settled);
  // Now the second instance, api_1, belongs to another build and blocks settling, while the one
  // without a label still passes. An old instance that is running is a reason to wait, not a
  // failure.
  Settlement otherBuild = instancesSettled(status, std::string("api_2"));
  EXPECT_FALSE(otherBuild.settled);
  EXPECT_FALSE(otherBuild.failed);
  // A component without any status to read has no instances to wait for, so it counts as settled
  // even when a label is given.
  EXPECT_TRUE(instancesSettled(std::nullopt, std::string("x")).settled);
}

class ReleaseReadsOnFake : public ops_test::OnFake {};

TEST_F(ReleaseReadsOnFake, PlainOperationsAndPush) {
  const std::string release = R"({"build":{"name":"b1"},"name":"r1"})";
  // Each row gives the call, the request it must send, the platform's answer, the expected result
  // and the start of the error text. The release "ignored" must not appear in the path of the
  // current release, and a push without a build leaves the key out instead of sending it empty.
  const ops_test::PlainRow rows[] = {
      {"list releases", [&] { return Of(ListReleases(ctx, *client, {"p", "s", ""})); }, {"GET", kS + "/releases", ""},
       "[" + release + "]", "[" + release + "]", "failed to list releases"},
      {"get release", [&] { return Of(GetRelease(ctx, *client, {"p", "s", "r1"})); }, {"GET", kS + "/releases/r1", ""},
       release, release, "failed to get release"},
      {"current release", [&] { return Of(GetCurrentRelease(ctx, *client, {"p", "s", "ignored"})); },
       {"GET", kS + "/current-release", ""}, release, release, "failed to get current release"},
      {"push a config", [&] { return Of(PushRelease(ctx, *client, {"p", "s", "", "c1"})); },
       {"POST", kS + "/releases?dry-run=false", R"({"config":"c1"})"}, release, release, "failed to push release"},
      {"push a build and a config", [&] { return Of(PushRelease(ctx, *client, {"p", "s", "b1", "c1"})); },
       {"POST", kS + "/releases?dry-run=false", R"({"build":"b1","config":"c1"})"}, release, release,
       "failed to push release"},
  };
  RunPlain(rows);
  std::size_t mark = Mark();
  // A push needs at least one of build and config; with both empty it is refused before anything
  // is sent.
  EXPECT_EQ(Of(PushRelease(ctx, *client, {"p", "s", "", ""})).error, "build or config must be provided");
  EXPECT_TRUE(SentFrom(mark).empty());
}

}  // namespace
