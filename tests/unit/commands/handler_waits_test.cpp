// The handlers that wait, called in-process on a test environment: push release --wait and
// logs --follow read and sleep on the Env's clock, so a fake one runs their waits in no time, and
// the Env's context ends them.

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "commands/logs/stage.hpp"
#include "commands/push/release.hpp"
#include "support/answers_in_turn.hpp"
#include "support/environment.hpp"
#include "support/platform_data.hpp"
#include "test_env.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using support::Answer;

const std::string kStagePath = support::PlatformData::StagesPath("p1") + "/st";

// A fake clock that cancels the run when it is asked for the sleep after `sleeps` of them, the way
// an interrupt ends a follow that would otherwise poll for ever.
class CancellingClock : public support::FakeClock {
 public:
  CancellingClock(int sleeps, std::function<void()> cancel)
      : FakeClock(vandrel::Timestamp::FromUnix(testing_support::TestEnv::kNow)), left_(sleeps), cancel_(std::move(cancel)) {}
  vandrel::Error Sleep(const vandrel::Context& ctx, std::chrono::nanoseconds duration) const override {
    if (left_-- == 0) cancel_();
    return FakeClock::Sleep(ctx, duration);
  }

 private:
  mutable int left_;
  std::function<void()> cancel_;
};

class HandlerWaits : public testing::Test {
 protected:
  void SetUp() override {
    support::SetEnv("TZ", "UTC");
    ::tzset();
  }
  std::vector<std::string> Targets(const std::string& path) const {
    std::vector<std::string> targets;
    for (const auto& r : t.platform.Requests()) {
      if (r.path == path) targets.push_back(r.target);
    }
    return targets;
  }
  testing_support::TestEnv t;
  support::PlatformData data{t.platform};
};

TEST_F(HandlerWaits, PushReleaseWaitsOnTheEnvsClockUntilTheReleaseIsCurrent) {
  t.platform.Script("POST", kStagePath + "/releases",
                    Answer::Json(201, R"({"name":"r1","build":{"name":"b1","build_ts":"2026-01-01T23:00:00Z"}})"));
  data.Stage("p1", "st", {{"name", "st"}, {"status", "running"}, {"type", "dev"}});
  support::AnswerInTurn(t.platform, "GET", kStagePath + "/current-release",
                        {Answer::Json(200, R"({"name":"r0","build":{"name":"b0"}})"),
                         Answer::Json(200, R"({"name":"r0","build":{"name":"b0"}})"),
                         Answer::Json(200, R"({"name":"r1","build":{"name":"b1"}})")});
  t.platform.Script("GET", "/v1/pipeline/projects/p1/builds/b1/manifest", Answer::Json(200, R"({"components":[]})"));
  data.Components("p1", "st", json::array());

  vandrel::Error err = commands::push::runPushRelease(t.env, {.project = "p1", .stage = "st", .build = "b1", .wait = true});
  ASSERT_FALSE(err) << err.Message() << t.printed.Out();
  // The third check, one interval of ten seconds after the second, finds the release current.
  EXPECT_EQ(t.clock->Sleeps(), (std::vector<std::chrono::nanoseconds>{10s, 10s}));
  EXPECT_EQ(Targets(kStagePath + "/current-release").size(), 3u);
  EXPECT_EQ(t.printed.Out(),
            " INFO  Deploying with build: 'b1' to: p1/st...\n"
            " SUCCESS  Release pushed:\n"
            "           st <- b1 ( commit:  / built: 1 hour ago )\n");
}

TEST_F(HandlerWaits, LogsFollowPollsOnTheEnvsClockUntilTheRunIsCancelled) {
  const std::string logsPath = kStagePath + "/logs";
  auto entries = [](const json& list) { return Answer::Json(200, json{{"total", list.size()}, {"entries", list}}.dump()); };
  const json a = {{"timestamp", "2026-01-01T10:00:00Z"}, {"log", "a"}};
  const json b = {{"timestamp", "2026-01-01T10:00:01Z"}, {"log", "b"}};
  const json c = {{"timestamp", "2026-01-01T10:00:02Z"}, {"log", "c"}};
  // The page, then three polls: one brings b beside a, shown already; one brings nothing new; one
  // brings c.
  support::AnswerInTurn(t.platform, "GET", logsPath,
                        {entries(json::array({a})), entries(json::array({a, b})), entries(json::array({b})),
                         entries(json::array({c}))});
  auto [run, cancel] = vandrel::Context().WithCancel();
  auto clock = std::make_shared<CancellingClock>(3, cancel);
  t.env.ctx = utils::WithClock(run, clock);

  commands::logs::LogsOptions options;
  options.project = "p1";
  options.stage = "st";
  options.follow = true;
  vandrel::Error err = commands::logs::runLogsStage(t.env, options);
  EXPECT_TRUE(err.Is(vandrel::ErrCanceled())) << err.Message();
  EXPECT_EQ(clock->Sleeps(), (std::vector<std::chrono::nanoseconds>{1s, 100ms, 3s}));
  std::vector<std::string> targets = Targets(logsPath);
  ASSERT_EQ(targets.size(), 4u);
  // Each poll asks again from the newest time shown.
  const char* since[] = {"0001-01-01T00%3A00%3A00Z", "2026-01-01T10%3A00%3A00Z", "2026-01-01T10%3A00%3A01Z",
                         "2026-01-01T10%3A00%3A01Z"};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_NE(targets[i].find(std::string("since=") + since[i]), std::string::npos) << targets[i];
  }
  EXPECT_EQ(t.printed.Out(),
            "2026-01-01 10:00:00.000000Z - a\n"
            "2026-01-01 10:00:01.000000Z - b\n"
            "2026-01-01 10:00:02.000000Z - c\n");
}

}  // namespace
