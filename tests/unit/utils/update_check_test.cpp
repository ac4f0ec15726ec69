// The update notice, semantic-version order, and a slow download site.

#include <gtest/gtest.h>

#include "support/capture_output.hpp"
#include "support/fake_platform.hpp"
#include "message/output.hpp"
#include "support/stalling_server.hpp"
#include "utils/semver.hpp"
#include "utils/update_check.hpp"

namespace {

using support::Answer;

// The status code plays no part: a 500 with 9.9.9 still brings the notice. The body is not
// trimmed, so "2.5.0\n" is no valid version and prints nothing. Pre-releases follow version order:
// 2.5.0-rc.1 is above 2.4.0, 2.4.0-rc.1 below it.
TEST(UpdateCheck, NoticeOnlyForANewerPublishedVersion) {
  support::FakePlatform site;
  site.Start();
  struct Case {
    Answer answer;
    bool notice;
  } cases[] = {
      {Answer{200, {}, "2.5.0", {}, ""}, true},   {Answer{200, {}, "v2.5.0", {}, ""}, true},
      {Answer{500, {}, "9.9.9", {}, ""}, true},   {Answer{200, {}, "2.5.0\n", {}, ""}, false},
      {Answer{200, {}, "v2.4.0", {}, ""}, false}, {Answer{200, {}, "2.3.9", {}, ""}, false},
      {Answer{200, {}, "garbage", {}, ""}, false}, {Answer{200, {}, "", {}, ""}, false},
      {Answer{200, {}, "2.5.0-rc.1", {}, ""}, true}, {Answer{200, {}, "2.4.0-rc.1", {}, ""}, false},
  };
  message::SetColor(false);
  for (const Case& c : cases) {
    site.Script("GET", "/cli/latest-version", c.answer);
    testing_support::CapturedOutput out;
    utils::CheckForUpdate("2.4.0", site.Address());
    // The notice shows the version with a leading v, added only where the body lacks it.
    std::string latest = c.answer.body[0] == 'v' ? c.answer.body : "v" + c.answer.body;
    std::string expected = c.notice ? " INFO  A new version of Vandrel CLI is available: " + latest +
                                          "\n       You can update by following the instructions here: " +
                                          site.Address() + "/cli\n"
                                    : "";
    EXPECT_EQ(out.Out(), expected) << c.answer.body;
    EXPECT_EQ(site.Last().Header("User-Agent"), "Vandrel-CLI/test-version");
  }
}

TEST(UpdateCheck, LocalDevelopmentBuildsNeverAsk) {
  support::FakePlatform site;
  site.Start();
  testing_support::CapturedOutput out;
  utils::CheckForUpdate("local-dev", site.Address());
  // Silence alone would not prove that nothing was asked, since an answer that is not newer prints
  // nothing either.
  EXPECT_TRUE(site.Requests().empty());
  EXPECT_EQ(out.Out(), "");
}

TEST(UpdateCheck, ASlowSiteGivesNoNoticeWithinTheSecond) {
  support::StallingServer site;
  testing_support::CapturedOutput out;
  auto start = std::chrono::steady_clock::now();
  utils::CheckForUpdate("2.4.0", site.Address());
  // The bound leaves 1.5 s of slack over the second in the test's name, for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_EQ(out.Out(), "");
}

// Numeric parts compare as numbers, so v1.2.10 is above v1.2.3; missing parts count as 0 and build
// metadata is ignored. A text that is no version, such as one without the v or with a leading
// zero, ranks below the valid ones and equal to another invalid one.
TEST(Semver, Order) {
  struct Case {
    const char *a, *b;
    int order;
  } cases[] = {
      {"v1.2.3", "v1.2.3", 0},          {"v1.2.3", "v1.2.10", -1},       {"v2", "v2.0.0", 0},
      {"v2.5", "v2.4.9", 1},            {"v1.0.0-alpha", "v1.0.0", -1},  {"v1.0.0-alpha", "v1.0.0-alpha.1", -1},
      {"v1.0.0-alpha.1", "v1.0.0-alpha.beta", -1}, {"v1.0.0-beta.2", "v1.0.0-beta.11", -1},
      {"v1.0.0-rc.1", "v1.0.0-beta", 1}, {"v1.0.0+build.1", "v1.0.0+build.2", 0},
      {"garbage", "v0.0.1", -1},         {"v0.0.1", "vx", 1},             {"vx", "vy", 0},
      {"v01.2.3", "v0.0.0", -1},         {"1.2.3", "v0.0.0", -1},         {"v1.2.3\n", "v0.0.0", -1},
      {"v1.2.3.4", "v0.0.0", -1},        {"v2-rc", "v0.0.0", -1},         {"v1.0.0-01", "v0.0.0", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils::CompareSemver(c.a, c.b), c.order) << c.a << " " << c.b;
    // Swapping the arguments must flip the result exactly, which also tries each invalid text on
    // both sides.
    EXPECT_EQ(utils::CompareSemver(c.b, c.a), -c.order) << c.b << " " << c.a;
  }
}

}  // namespace
