#pragma once
// The time an operation reads and waits on. It travels in the call's context, so that a test puts
// in a clock whose waits take no real time while the calling shape stays (context, client,
// options); without one an operation uses the system clock.

#include <chrono>
#include <memory>

#include "base/context.hpp"
#include "base/error.hpp"
#include "vandrel/timestamp.hpp"

namespace operations {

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

}  // namespace operations
