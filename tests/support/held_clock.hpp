#pragma once
// A fake clock whose first sleeps take no time and whose later ones hold until the context ends,
// so a test can end a wait while it sleeps, at a moment it knows.

#include <condition_variable>
#include <mutex>

#include "fake_clock.hpp"

namespace support {

class HeldClock : public FakeClock {
 public:
  HeldClock(vandrel::Timestamp start, int freeSleeps) : FakeClock(start), free_(freeSleeps) {}

  vandrel::Error Sleep(const vandrel::Context& ctx, std::chrono::nanoseconds duration) const override {
    std::unique_lock<std::mutex> lock(mu_);
    if (free_ > 0) {
      --free_;
      lock.unlock();
      return FakeClock::Sleep(ctx, duration);
    }
    ++held_;
    changed_.notify_all();
    // Bounded, so that a wait that ignores its context fails the test instead of hanging it.
    auto until = vandrel::Context::Clock::now() + std::chrono::seconds(5);
    if (auto deadline = ctx.Deadline(); deadline && *deadline < until) until = *deadline;
    std::condition_variable_any wake;
    wake.wait_until(lock, ctx.StopToken(), until, [] { return false; });
    if (vandrel::Error err = ctx.Err()) return err;
    return vandrel::NewError("held clock: the context did not end within 5 s");
  }

  // Waits until a sleep holds (5 s at most); whether one did.
  bool WaitHeld() const {
    std::unique_lock<std::mutex> lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return held_ > 0; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  mutable int free_;
  mutable int held_ = 0;
};

}  // namespace support
