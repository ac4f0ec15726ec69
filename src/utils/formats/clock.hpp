#pragma once
// The time a program part reads and waits on, handed to it so that a test puts in a clock whose
// waits take no real time: the operations and their polls find it in the call's context, and so
// does a command in its environment's; the OpenID client's device-flow poll holds one. Without
// one, real time.

#include <chrono>
#include <memory>

#include "base/context.hpp"
#include "base/error.hpp"
#include "vandrel/timestamp.hpp"

namespace utils {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual vandrel::Timestamp Now() const = 0;
  // Waits `duration`; when `ctx` ends first it returns at once with the context's error.
  virtual vandrel::Error Sleep(const vandrel::Context& ctx, std::chrono::nanoseconds duration) const = 0;
};

// Real time: the local zone's wall clock, and waits that wake on cancellation and the deadline.
std::shared_ptr<const Clock> SystemClock();

vandrel::Context WithClock(const vandrel::Context& ctx, std::shared_ptr<const Clock> clock);
// The clock `ctx` carries, or the system clock.
std::shared_ptr<const Clock> ClockOf(const vandrel::Context& ctx);

// The time from `from` to `to`, as a clock's readings measure a span.
std::chrono::nanoseconds Between(const vandrel::Timestamp& from, const vandrel::Timestamp& to);

}  // namespace utils
