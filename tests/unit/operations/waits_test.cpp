// The build and component waits, and through them the one poll loop: when it checks, what it keeps,
// how it ends. Most tests run on a fake clock, so budgets of minutes take no time; the ones about
// requests under way use the real clock with intervals of milliseconds.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "on_fake.hpp"
#include "operations/wait_build.hpp"
#include "operations/wait_component.hpp"
#include "support/answers_in_turn.hpp"
#include "support/fake_clock.hpp"
#include "support/held_clock.hpp"

namespace {

using namespace std::chrono_literals;
using namespace operations;
using ops_test::Of;
using support::Answer;

// The fake matches requests on the exact path, so these have to agree with the arguments the tests
// pass: project p, build b, stage s and component c.
const std::string kBuildPath = "/v1/pipeline/projects/p/builds/b";
const std::string kStatusPath = "/v1/pipeline/projects/p/stages/s/components/c/status";
using ops_test::kStart;

// An empty status leaves the field out of the body altogether instead of sending it blank. The
// wait then reports the status as "", as RepeatedChecksUntilTheBuildEnds expects for its first
// check.
Answer BuildIn(const std::string& status) {
  return Answer::Json(200, status.empty() ? R"({"name":"b"})" : R"({"name":"b","status":")" + status + "\"}");
}

Answer Delayed(Answer answer, std::chrono::milliseconds delay) {
  answer.delay = delay;
  return answer;
}

// What the observer was shown.
struct Seen {
  std::vector<std::chrono::nanoseconds> elapsed;
  std::vector<std::string> statuses;
  std::chrono::nanoseconds budget{0};
  // The observer writes through this object, so a Seen has to stay in place until the wait has
  // returned. Times and statuses are appended together and share an index, while the budget is
  // simply the one shown last.
  WaitObserver Observer() {
    return [this](const WaitProgress& p) {
      elapsed.push_back(p.Elapsed);
      statuses.push_back(p.Status);
      budget = p.Budget;
    };
  }
};

class Waits : public ops_test::OnFake {
 protected:
  // The context on a fake clock; requests take no time on it.
  vandrel::Context Faked() {
    // Each call starts a new clock at kStart and points fakeClock at it, so a loop over cases gets
    // elapsed times from zero, and Sleeps() covers the latest context only.
    auto [faked, clock] = support::WithFakeClock(ctx, kStart);
    fakeClock = clock;
    return faked;
  }
  // Counts over everything the fake has recorded in the test so far; a test that loops over cases
  // on one path has to mark its starting point instead.
  std::size_t Gets(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : fake.Requests()) n += r.method == "GET" && r.path == path;
    return n;
  }

  std::shared_ptr<support::FakeClock> fakeClock;
};

TEST_F(Waits, FirstCheckRunsAtOnceAndEndsTheWait) {
  Reply("GET", kBuildPath, BuildIn("Succeeded"));
  auto result = WaitForBuild(Faked(), *client, {"p", "b", 0s, 0s, nullptr});
  EXPECT_EQ(Of(result).result, R"({"build":{"name":"b","status":"Succeeded"},"status":"Succeeded","succeeded":true,)"
                               R"("timed_out":false})");
  EXPECT_EQ(result.err.Message(), "");
  EXPECT_EQ(Gets(kBuildPath), 1u);
  // No sleep at all shows that the first check comes before the first interval, not after it.
  EXPECT_TRUE(fakeClock->Sleeps().empty());
}

// The observer hears of the first check, yet the result carries a null build and a blank status.
// Only a check made after a sleep is kept for a time-out, as TimeOutGivesTheLastRepeatedCheck
// shows.
TEST_F(Waits, TimeOutBeforeASecondCheckKeepsNothingOfTheFirst) {
  Reply("GET", kBuildPath, BuildIn("running"));
  Seen seen;
  auto result = WaitForBuild(Faked(), *client, {"p", "b", 0s, 1s, seen.Observer()});
  EXPECT_EQ(Of(result).result, R"({"build":null,"status":"","succeeded":false,"timed_out":true})");
  EXPECT_EQ(result.err.Message(), "");
  EXPECT_EQ(Gets(kBuildPath), 1u);
  // The zero interval stands for 10 s, but the sleep is cut to the 1 s that is left of the budget.
  EXPECT_EQ(fakeClock->Sleeps(), std::vector<std::chrono::nanoseconds>{1s});
  EXPECT_EQ(seen.statuses, std::vector<std::string>{"running"});
  EXPECT_EQ(seen.budget, 1s);
}

// Zero and negative values both select the defaults: 10 s between checks, and 600 s in all for a
// build or 300 s for a component. Running out of budget is no error, so every case expects an
// empty message.
TEST_F(Waits, DefaultIntervalAndBudgets) {
  Reply("GET", kBuildPath, BuildIn("running"));
  Reply("GET", kStatusPath, Answer::Json(200, R"({"name":"c","status":"deploying","instances":[]})"));
  struct Case {
    const char* name;
    std::function<vandrel::Error(const vandrel::Context&, const WaitObserver&)> wait;
    std::chrono::nanoseconds interval, timeout, budget;
  };
  const Case cases[] = {
      {"build, zero", [&](auto& c, auto& seen) { return WaitForBuild(c, *client, {"p", "b", 0s, 0s, seen}).err; }, 0s,
       0s, 600s},
      {"build, negative",
       [&](auto& c, auto& seen) { return WaitForBuild(c, *client, {"p", "b", -1s, -1s, seen}).err; }, -1s, -1s, 600s},
      {"component",
       [&](auto& c, auto& seen) { return WaitForComponent(c, *client, {"p", "s", "c", {}, 0s, 0s, seen}).err; }, 0s, 0s,
       300s},
      {"given", [&](auto& c, auto& seen) { return WaitForBuild(c, *client, {"p", "b", 5ms, 12ms, seen}).err; }, 5ms,
       12ms, 12ms},
  };
  for (const Case& c : cases) {
    Seen seen;
    EXPECT_EQ(c.wait(Faked(), seen.Observer()).Message(), "") << c.name;
    std::chrono::nanoseconds interval = c.interval > 0s ? c.interval : 10s;
    EXPECT_EQ(seen.budget, c.budget) << c.name;
    // The division rounds up, because a check runs at zero and none runs at the very end of the
    // budget. With 5 ms and 12 ms that is three checks, at 0, 5 and 10 ms; with 10 s and 600 s it
    // is 60, the last at 590 s.
    EXPECT_EQ(seen.elapsed.size(), static_cast<std::size_t>((c.budget + interval - 1ns) / interval)) << c.name;
    EXPECT_EQ(seen.elapsed.back(), (seen.elapsed.size() - 1) * interval) << c.name;
  }
}

// A missing status and "Queued" both keep the wait going, while "failed" ends it with neither an
// error nor a time-out. Statuses reach the observer and the result in the platform's own spelling.
TEST_F(Waits, RepeatedChecksUntilTheBuildEnds) {
  support::AnswerInTurn(fake, "GET", kBuildPath, {BuildIn(""), BuildIn("Queued"), BuildIn("failed")});
  Seen seen;
  auto result = WaitForBuild(Faked(), *client, {"p", "b", 20ms, 2s, seen.Observer()});
  EXPECT_EQ(Of(result).result,
            R"({"build":{"name":"b","status":"failed"},"status":"failed","succeeded":false,"timed_out":false})");
  EXPECT_EQ(result.err.Message(), "");
  EXPECT_EQ(seen.statuses, (std::vector<std::string>{"", "Queued", "failed"}));
  EXPECT_EQ(seen.elapsed, (std::vector<std::chrono::nanoseconds>{0ms, 20ms, 40ms}));
}

TEST_F(Waits, TimeOutGivesTheLastRepeatedCheck) {
  // Five checks fit the budget but only three answers are listed; the last one serves the
  // remaining requests, so "building" is what the time-out has to report.
  support::AnswerInTurn(fake, "GET", kBuildPath, {BuildIn("queued"), BuildIn("queued"), BuildIn("building")});
  auto result = WaitForBuild(Faked(), *client, {"p", "b", 20ms, 100ms, nullptr});
  EXPECT_EQ(Of(result).result,
            R"({"build":{"name":"b","status":"building"},"status":"building","succeeded":false,"timed_out":true})");
  EXPECT_EQ(result.err.Message(), "");
  EXPECT_EQ(Gets(kBuildPath), 5u);  // at 0, 20, 40, 60 and 80 ms
}

TEST_F(Waits, AFailedCheckEndsTheWaitWithoutRetry) {
  support::AnswerInTurn(fake, "GET", kBuildPath,
                        {BuildIn("queued"), BuildIn("queued"),
                         Answer::Json(500, R"({"messages":[{"type":"error","message":"boom"}]})")});
  auto result = WaitForBuild(Faked(), *client, {"p", "b", 20ms, 2s, nullptr});
  // Unlike a time-out or a cancelled sleep, a failed check discards what the second check had
  // already obtained: the caller gets the error and no result.
  EXPECT_EQ(Of(result).result, std::nullopt);
  EXPECT_EQ(result.err.Message(), "failed to get build: boom");
  EXPECT_EQ(Gets(kBuildPath), 3u);
}

TEST_F(Waits, TicksMissedDuringASlowCheckCollapseIntoOne) {
  // The handler needs the clock itself in order to move it, so the test makes the pair here and
  // not through Faked(). The clock is copied into the capture by name because lambdas cannot
  // capture structured bindings directly before C++20.
  auto [faked, clock] = support::WithFakeClock(ctx, kStart);
  auto checks = std::make_shared<std::atomic<int>>(0);
  // The second check, from 20 to 75 ms on the fake clock, misses the ticks at 40 and 60 ms: one
  // check follows at once, then the ticker keeps its schedule. The observer hears after each check.
  fake.Handle("GET", kBuildPath, [&, clock = clock](const support::RecordedRequest&) {
    // The empty context keeps this sleep apart from the wait's own context; it is there only to
    // make the request appear to last 55 ms.
    if (++*checks == 2) (void)clock->Sleep(vandrel::Context(), 55ms);  // the fake clock only moves
    return BuildIn("running");
  });
  Seen seen;
  (void)WaitForBuild(faked, *client, {"p", "b", 20ms, 130ms, seen.Observer()});  // only the timing counts
  // The first 75 is the second check, reported when it finished, and the other 75 is the single
  // catch-up check. The next tick after 120 would be at 140 ms, past the budget of 130.
  EXPECT_EQ(seen.elapsed, (std::vector<std::chrono::nanoseconds>{0ms, 75ms, 75ms, 80ms, 100ms, 120ms}));
}

TEST_F(Waits, ACheckUnderWayAtTheBudgetsEndRunsToCompletion) {
  // What the late check finds decides the outcome: "succeeded" at 320 ms is a success and not a
  // time-out, while "running" times out but is still kept as the last status.
  for (const std::string last : {"running", "succeeded"}) {
    auto [faked, clock] = support::WithFakeClock(ctx, kStart);
    auto checks = std::make_shared<std::atomic<int>>(0);
    // The second check runs from 20 to 320 ms on the fake clock, past the budget of 100 ms.
    fake.Handle("GET", kBuildPath, [&, clock = clock](const support::RecordedRequest&) {
      // The count goes up before the comparison, so the first request sees 1 and is answered at
      // once, and the second sees 2 and takes the long path.
      if (++*checks < 2) return BuildIn("running");
      (void)clock->Sleep(vandrel::Context(), 300ms);  // the fake clock only moves
      return BuildIn(last);
    });
    auto result = WaitForBuild(faked, *client, {"p", "b", 20ms, 100ms, nullptr});
    ASSERT_TRUE(result.value) << last;
    EXPECT_EQ(result.err.Message(), "") << last;
    EXPECT_EQ(result.value->GetStatus(), last);
    EXPECT_EQ(result.value->GetTimedOut(), last == "running");
    EXPECT_EQ(result.value->GetSucceeded(), last == "succeeded");
    // The ticks missed during the long check bring no catch-up check here, since the budget is
    // already spent.
    EXPECT_EQ(checks->load(), 2) << last;
  }
}

TEST_F(Waits, CancelledWhileSleepingGivesTheLastResultAndTheCancellation) {
  support::AnswerInTurn(fake, "GET", kBuildPath, {BuildIn("queued"), BuildIn("building")});
  // The 1 lets the first sleep pass and holds the second. Two checks have then been made, and the
  // second, "building", is the one to be kept.
  auto clock = std::make_shared<support::HeldClock>(kStart, 1);
  auto [cancellable, cancel] = WithClock(ctx, clock).WithCancel();
  std::thread canceller([&, cancel = cancel] {
    // Waiting until the sleep is held makes sure the cancellation lands in the sleep and not in a
    // request, which would end the wait without a result.
    if (clock->WaitHeld()) cancel();
  });
  auto result = WaitForBuild(cancellable, *client, {"p", "b", 20ms, 600s, nullptr});
  canceller.join();
  EXPECT_EQ(Of(result).result,
            R"({"build":{"name":"b","status":"building"},"status":"building","succeeded":false,"timed_out":true})");
  // The value and the error come together here. The value alone looks like an ordinary time-out,
  // so a caller has to look at the error to tell the two apart.
  EXPECT_TRUE(result.err.Is(vandrel::ErrCanceled()));
  EXPECT_EQ(Gets(kBuildPath), 2u);
}

TEST_F(Waits, TheCallersOwnDeadlineComesWithTheResult) {
  Reply("GET", kBuildPath, BuildIn("queued"));
  // The sleep after the first check holds until the caller's deadline.
  auto clock = std::make_shared<support::HeldClock>(kStart, 0);
  // The caller's 2 s run out long before the wait's own 600 s. The difference shows in the error:
  // the wait's budget ends without one, the caller's deadline with ErrDeadlineExceeded.
  auto result = WaitForBuild(WithClock(ctx, clock).WithTimeout(2s), *client, {"p", "b", 10s, 600s, nullptr});
  EXPECT_EQ(Of(result).result, R"({"build":null,"status":"","succeeded":false,"timed_out":true})");
  EXPECT_TRUE(result.err.Is(vandrel::ErrDeadlineExceeded()));
  EXPECT_EQ(Gets(kBuildPath), 1u);
}

TEST_F(Waits, CancelledDuringARequestEndsAtOnceWithNoFurtherRequest) {
  support::AnswerInTurn(fake, "GET", kBuildPath, {BuildIn("queued"), Delayed(BuildIn("queued"), 5s)});
  auto [cancellable, cancel] = ctx.WithCancel();
  std::atomic<bool> cancelled{false};
  std::chrono::steady_clock::time_point cancelledAt;
  std::thread canceller([&, cancel = cancel] {
    // The loop is bounded so that a second request that never comes cannot hang the test; the
    // cancellation still goes out, and the count of requests at the end fails instead.
    for (int i = 0; i < 500 && Gets(kBuildPath) < 2; ++i) std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(20ms);
    // Taken before cancel() so that the measured time covers the whole cancellation. The main
    // thread reads it only after join(), which is what makes the plain variable fit to share.
    cancelledAt = std::chrono::steady_clock::now();
    cancelled = true;
    cancel();
  });
  auto result = WaitForBuild(cancellable, *client, {"p", "b", 20ms, 600s, nullptr});
  // Taken before the join, so the time the other thread needs to finish is not counted.
  auto returnedAt = std::chrono::steady_clock::now();
  canceller.join();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(Of(result).result, std::nullopt);
  // A search from the end limited to position 0 matches only at the start, so this checks the
  // prefix and leaves the wording of the cause open.
  EXPECT_EQ(result.err.Message().rfind("failed to get build: ", 0), 0u) << result.err.Message();
  EXPECT_TRUE(result.err.Is(vandrel::ErrCanceled())) << result.err.Message();
  // The request itself is cut off, at once rather than at the transport's next look at the clock.
  EXPECT_LT(returnedAt - cancelledAt, 100ms);
  // Three intervals of 20 ms, enough for a check that was still scheduled to show up in the count.
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(Gets(kBuildPath), 2u);
}

TEST(ClassifyComponentStatus, OwnStatusFirstThenInstances) {
  auto status = [](const std::string& own, std::vector<std::string> instances) {
    vandrel::DeployedComponentStatus s;
    s.SetName("c");
    s.SetStatus(own);
    vandrel::List<vandrel::DeployedInstance> list;
    for (const std::string& i : instances) list.emplace_back().SetStatus(i);
    s.SetInstances(list);
    return std::optional<vandrel::DeployedComponentStatus>(s);
  };
  const StatusSet running{"running"};
  struct Case {
    const char* name;
    std::optional<vandrel::DeployedComponentStatus> status;
    StatusSet targets;
    bool succeeded, failed;
  };
  // Targets win over failures, so "crashloop" or "failed" counts as success when asked for.
  // Otherwise the component's own failed status decides even with an instance at a target, and one
  // failed instance is enough to fail. Instances bring success only when there is at least one and
  // all are at targets. An absent status compares as a blank one.
  const Case cases[] = {
      {"own status in another case", status("RUNNING", {}), StatusSet{"running"}, true, false},
      {"failed instance in another case", status("deploying", {"CrashLoop"}), running, false, true},
      {"one instance not there yet", status("deploying", {"running", "pending"}), running, false, false},
      {"every instance at a target", status("deploying", {"running", "running"}), running, true, false},
      {"a failed status as the target", status("crashloop", {}), StatusSet{"crashloop"}, true, false},
      {"own failed status", status("Failed", {"running"}), running, false, true},
      {"failed instance that is a target", status("deploying", {"failed", "running"}), StatusSet{"failed", "running"},
       true, false},
      {"no instances", status("deploying", {}), running, false, false},
      {"no status", std::nullopt, running, false, false},
      {"no status, blank target", std::nullopt, StatusSet{""}, true, false},
  };
  for (const Case& c : cases) {
    ComponentVerdict v = classifyComponentStatus(c.status, c.targets);
    EXPECT_EQ(v.succeeded, c.succeeded) << c.name;
    EXPECT_EQ(v.failed, c.failed) << c.name;
  }
}

TEST_F(Waits, ComponentTargetsAreTrimmedAndCaseBlind) {
  struct Case {
    const char* name;
    std::vector<std::string> targets;
    std::string answer;  // empty: 200 without a body
    // The result's keys come in alphabetical order, nested ones too, so "instances" precedes
    // "name" here although the answer has them the other way round.
    std::string want;
  };
  const Case cases[] = {
      {"stopped among targets", {"stopped", "suspended"}, R"({"name":"c","status":"Stopped","instances":[]})",
       R"({"failed":false,"status":{"instances":[],"name":"c","status":"Stopped"},"succeeded":true,"timed_out":false})"},
      {"target with blanks", {" Running "}, R"({"name":"c","status":"RUNNING","instances":[]})",
       R"({"failed":false,"status":{"instances":[],"name":"c","status":"RUNNING"},"succeeded":true,"timed_out":false})"},
      {"failed ends the wait", {}, R"({"name":"c","status":"failed","instances":[]})",
       R"({"failed":true,"status":{"instances":[],"name":"c","status":"failed"},"succeeded":false,"timed_out":false})"},
      {"blank target takes an absent status", {" "}, "",
       R"({"failed":false,"status":null,"succeeded":true,"timed_out":false})"},
  };
  for (const Case& c : cases) {
    Reply("GET", kStatusPath, c.answer.empty() ? Answer{200, {}, "", {}, ""} : Answer::Json(200, c.answer));
    // The fake's record runs on through all cases; the mark limits the comparison below to this
    // case's requests, which must be a single GET.
    std::size_t mark = Mark();
    auto result = WaitForComponent(Faked(), *client, {"p", "s", "c", c.targets, 0s, 0s, nullptr});
    EXPECT_EQ(Of(result).result, c.want) << c.name;
    EXPECT_EQ(SentFrom(mark), (std::vector<ops_test::Sent>{{"GET", kStatusPath, ""}})) << c.name;
  }
}

// With no targets given, an absent status is neither success nor failure. The checks go on at 0,
// 20, 40, 60 and 80 ms until the budget ends, and the status is still null.
TEST_F(Waits, AnAbsentComponentStatusKeepsTheWaitGoing) {
  Reply("GET", kStatusPath, Answer{200, {}, "", {}, ""});
  auto result = WaitForComponent(Faked(), *client, {"p", "s", "c", {}, 20ms, 100ms, nullptr});
  EXPECT_EQ(Of(result).result, R"({"failed":false,"status":null,"succeeded":false,"timed_out":true})");
  EXPECT_EQ(Gets(kStatusPath), 5u);
}

}  // namespace
