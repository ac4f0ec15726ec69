#pragma once
// A clock for operations and commands under test: its time moves only when a wait asks it to, so
// a wait of seconds takes none, and every wait is recorded.

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "utils/formats/clock.hpp"

namespace support {

class FakeClock : public utils::Clock {
 public:
  explicit FakeClock(vandrel::Timestamp start) : now_(start) {}

  vandrel::Timestamp Now() const override {
    std::lock_guard<std::mutex> lock(mu_);
    return now_;
  }
  // Moves the time on by `duration` at once, unless the context has already ended.
  vandrel::Error Sleep(const vandrel::Context& ctx, std::chrono::nanoseconds duration) const override {
    if (vandrel::Error err = ctx.Err()) return err;
    std::lock_guard<std::mutex> lock(mu_);
    sleeps_.push_back(duration);
    auto ns = duration.count();
    now_ = vandrel::Timestamp::FromUnix(now_.UnixSeconds() + (now_.Nanos() + ns) / 1000000000,
                                        static_cast<std::int32_t>((now_.Nanos() + ns) % 1000000000),
                                        now_.OffsetSeconds());
    return vandrel::Error();
  }
  std::vector<std::chrono::nanoseconds> Sleeps() const {
    std::lock_guard<std::mutex> lock(mu_);
    return sleeps_;
  }

 private:
  mutable std::mutex mu_;
  mutable vandrel::Timestamp now_;
  mutable std::vector<std::chrono::nanoseconds> sleeps_;
};

// `ctx` carrying a fresh fake clock that starts at `start`; the clock comes back for the test.
inline std::pair<vandrel::Context, std::shared_ptr<FakeClock>> WithFakeClock(const vandrel::Context& ctx,
                                                                              vandrel::Timestamp start) {
  auto clock = std::make_shared<FakeClock>(start);
  return {utils::WithClock(ctx, clock), clock};
}

}  // namespace support
