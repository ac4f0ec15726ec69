#pragma once
// Whether an exchange keeps moving. From the moment its connection is up, every stretch of
// `window` must bring at least `least` bytes of the answer until the answer is complete, so that a
// peer trickling a large answer (or its head) cannot hold a command for ever, while one sending
// steadily may take as long as its answer needs. A piece of the request going out counts as
// movement too: while the platform reads a body, its answer has not begun.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace vandrel {

class StallWatch {
 public:
  using Clock = std::chrono::steady_clock;

  StallWatch(Clock::duration window, size_t least) : window_(window), least_(least) {}

  // The connection is up (or a new one replaces it) and the request is about to go.
  void Start(Clock::time_point now) { since_ = now; }
  void Sent(Clock::time_point now) { since_ = now; }
  void Received(size_t bytes, Clock::time_point now);
  // Whether the last `window` brought fewer than `least` bytes; never before Start.
  bool Stalled(Clock::time_point now) const;

 private:
  struct Arrival {
    Clock::time_point at;
    uint64_t total;  // the bytes received up to and with this arrival
  };

  Clock::duration window_;
  size_t least_;
  std::optional<Clock::time_point> since_;
  uint64_t total_ = 0;
  // The arrivals that brought the last `least` bytes, the oldest first: the window holds enough
  // while the oldest of them is within it. At most `least` of them.
  std::deque<Arrival> recent_;
};

}  // namespace vandrel
