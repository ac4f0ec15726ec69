/*
 * Measures a budget as the distance from one stored start to the clock's present reading; Ended
 * and Sleep both build on Elapsed.
 */
#include "operations/poll.hpp"

#include <algorithm>

#include "utils/formats/clock.hpp"

namespace operations {

std::chrono::nanoseconds PositiveOr(std::chrono::nanoseconds value, std::chrono::nanoseconds fallback) {
  return value > std::chrono::nanoseconds::zero() ? value : fallback;
}

TimeBudget::TimeBudget(const Ctx& ctx, std::chrono::nanoseconds length)
    : ctx_(ctx),
      clock_(utils::ClockOf(ctx)),
      limited_(ctx.WithTimeout(std::chrono::duration_cast<vandrel::Context::Clock::duration>(length))),
      length_(length),
      start_(clock_->Now()) {}

std::chrono::nanoseconds TimeBudget::Elapsed() const { return utils::Between(start_, clock_->Now()); }

bool TimeBudget::Ended() const { return ctx_.Err() || Elapsed() >= length_; }

// With a 10 s budget and 8 s elapsed, a 5 s request sleeps 2 s and gives false, as the budget has
// then ended.
bool TimeBudget::Sleep(std::chrono::nanoseconds duration) const {
  std::chrono::nanoseconds left = length_ - Elapsed();
  if (left <= std::chrono::nanoseconds::zero()) return false;
  if (clock_->Sleep(ctx_, std::min(duration, left))) return false;
  return !Ended();
}

}  // namespace operations
