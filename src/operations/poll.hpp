#pragma once
// The one loop behind every wait: a check at once, then one check per interval until a check says
// done, a check fails, the wait's budget is spent or the caller's context ends. Time is read and
// slept on the context's clock, so tests run long budgets in no time.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "operations/result.hpp"
#include "base/context.hpp"
#include "vandrel/timestamp.hpp"

namespace utils {
class Clock;
}  // namespace utils

namespace operations {

// What a wait has seen so far, handed to its observer after every check that did not fail.
struct WaitProgress {
  std::chrono::nanoseconds Elapsed{0};
  std::chrono::nanoseconds Budget{0};
  // The last status seen: the build's or the component's status; for a release, a short account
  // of the current release and the stage's components.
  std::string Status;
};

// Called on the waiting task; it should return quickly, as the next check waits for it.
using WaitObserver = std::function<void(const WaitProgress&)>;

// `value` when positive, else `fallback`.
std::chrono::nanoseconds PositiveOr(std::chrono::nanoseconds value, std::chrono::nanoseconds fallback);

// A span of time that starts when it is made: a wait's budget or a discovery window, measured on
// the context's clock. It ends early when the caller's context ends.
class TimeBudget {
 public:
  TimeBudget(const Ctx& ctx, std::chrono::nanoseconds length);

  // The caller's context with a deadline at the budget's end, for requests that must not outlive
  // it. The deadline runs on real time, whatever the clock.
  const Ctx& Context() const { return limited_; }
  std::chrono::nanoseconds Length() const { return length_; }
  std::chrono::nanoseconds Elapsed() const;
  bool Ended() const;
  // Sleeps `duration`, cut short at the budget's end; false when the budget or the caller's
  // context has ended by the time it returns.
  bool Sleep(std::chrono::nanoseconds duration) const;

 private:
  Ctx ctx_;
  std::shared_ptr<const utils::Clock> clock_;
  Ctx limited_;
  std::chrono::nanoseconds length_;
  vandrel::Timestamp start_;
};

// A check's outcome: its result (used only when there is no error), whether the wait is over,
// and the status the observer is shown.
template <class R>
struct Step {
  R result;
  vandrel::Error err;
  bool done = false;
  std::string status;
};

struct PollTiming {
  std::chrono::nanoseconds interval;
  std::chrono::nanoseconds budget;
};

// Runs `check` until it is done. A failed check ends the wait with its error and no result. At the
// budget's end the result is that of the last check after the first (the first one's result is not
// kept: a wait that ends before a second check gives a default R), with TimedOut set; when the
// caller's context ended instead, its error comes with that result. Checks make their requests
// with the caller's context, so a check under way at the budget's end runs to completion, and a
// cancellation during a check's request fails that check, with an error that still tests as the
// cancellation; ticks missed during a slow check collapse into one.
template <class R>
Result<R> Poll(const Ctx& ctx, PollTiming timing, const WaitObserver& observer, const std::function<Step<R>()>& check) {
  TimeBudget budget(ctx, timing.budget);
  auto run = [&] {
    Step<R> step = check();
    if (!step.err && observer) observer(WaitProgress{budget.Elapsed(), budget.Length(), step.status});
    return step;
  };
  Step<R> step = run();
  if (step.err) return {std::nullopt, step.err};
  if (step.done) return {std::move(step.result), vandrel::Error()};

  std::optional<R> last;
  std::chrono::nanoseconds nextTick = budget.Elapsed() + timing.interval;
  while (true) {
    if (budget.Ended()) {
      R timedOut = last ? std::move(*last) : R{};
      timedOut.SetTimedOut(true);
      return {std::move(timedOut), ctx.Err()};
    }
    std::chrono::nanoseconds now = budget.Elapsed();
    if (now < nextTick) {
      budget.Sleep(nextTick - now);
      continue;
    }
    // The next tick falls on the ticker's own schedule, after every tick the check overran.
    nextTick += timing.interval * (1 + (now - nextTick) / timing.interval);
    step = run();
    if (step.err) return {std::nullopt, step.err};
    if (step.done) return {std::move(step.result), vandrel::Error()};
    last = std::move(step.result);
  }
}

}  // namespace operations
