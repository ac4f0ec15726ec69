/*
 * Supplies the clock that code reads and sleeps on, carried in a context. WithClock stores one
 * under ClockKey, and ClockOf finds it again or falls back to the shared real clock.
 */
#include "utils/formats/clock.hpp"

#include <condition_variable>
#include <mutex>

#include "utils/formats/time.hpp"

namespace utils {

namespace {

// Without fields all keys are equal, so the fresh one in ClockOf matches the one WithClock used.
struct ClockKey {
  bool operator==(const ClockKey&) const = default;
};

class RealClock : public Clock {
 public:
  vandrel::Timestamp Now() const override { return utils::Now(); }

  vandrel::Error Sleep(const vandrel::Context& ctx, std::chrono::nanoseconds duration) const override {
    auto until = vandrel::Context::Clock::now() + duration;
    // The wait never runs past the context's deadline.
    if (auto deadline = ctx.Deadline(); deadline && *deadline < until) until = *deadline;
    std::mutex mu;
    std::condition_variable_any wake;
    std::unique_lock<std::mutex> lock(mu);
    // The predicate stays false, so a spurious wake-up does not end the wait; only the stop token
    // or the time does.
    wake.wait_until(lock, ctx.StopToken(), until, [] { return false; });
    return ctx.Err();
  }
};

}  // namespace

std::shared_ptr<const Clock> SystemClock() {
  static const auto clock = std::make_shared<const RealClock>();
  return clock;
}

vandrel::Context WithClock(const vandrel::Context& ctx, std::shared_ptr<const Clock> clock) {
  return ctx.WithValue(ClockKey{}, std::move(clock));
}

std::shared_ptr<const Clock> ClockOf(const vandrel::Context& ctx) {
  // The cast needs exactly the type WithClock stores and throws on another.
  if (const std::any* value = ctx.Value(ClockKey{})) return std::any_cast<std::shared_ptr<const Clock>>(*value);
  return SystemClock();
}

std::chrono::nanoseconds Between(const vandrel::Timestamp& from, const vandrel::Timestamp& to) {
  // The nanosecond part may be negative: from 10.9 s to 12.1 s is 2 s minus 0.8 s, so 1.2 s.
  return std::chrono::seconds(to.UnixSeconds() - from.UnixSeconds()) + std::chrono::nanoseconds(to.Nanos() - from.Nanos());
}

}  // namespace utils
