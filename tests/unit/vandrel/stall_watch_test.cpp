// When an exchange counts as stalled: fewer than 1 KiB in any 4 s once its connection is up, a
// piece of the request going out counting as movement.

#include <gtest/gtest.h>

#include <vector>

#include "vandrel/stall_watch.hpp"

namespace {

using namespace std::chrono_literals;
using vandrel::StallWatch;

// `bytes` matters only for `Received`; the other kinds leave it at 0.
struct WatchEvent {
  enum Kind { Start, Sent, Received } kind;
  std::chrono::milliseconds at;
  size_t bytes = 0;
};

// Checks must be listed in ascending time, because the loop below feeds events forward only.
struct WatchCheck {
  std::chrono::milliseconds at;
  bool stalled;
};

// One byte a second from `from` for `seconds`.
std::vector<WatchEvent> Drip(std::chrono::milliseconds from, int seconds) {
  // The connection starts at 0 whatever `from` is. `Drip(0ms, 60)` gives bytes at 0 to 59 s, so by
  // 4 s only five have arrived, far below 1,024.
  std::vector<WatchEvent> events{{WatchEvent::Start, 0ms}};
  for (int i = 0; i < seconds; ++i) events.push_back({WatchEvent::Received, from + std::chrono::seconds(i), 1});
  return events;
}

TEST(StallWatchTest, NeedsAKibibyteInEveryWindowOnceConnected) {
  // Most rows check 1 ms before the limit and at it: exactly 4 s already counts as stalled. The
  // clock runs from the start of the latest 1,024 bytes, so a surplus buys no extra time: 1 MiB at
  // 1 s still stalls at 5 s. Halves at 1 s and 3 s also stall at 5 s, as the earlier one is
  // needed. A `Sent` at 6 s moves the limit to 10 s without any byte count.
  struct Case {
    const char* name;
    std::vector<WatchEvent> events;
    std::vector<WatchCheck> checks;
  } cases[] = {
      {"not yet connected", {}, {{1h, false}}},
      {"nothing at all", {{WatchEvent::Start, 0ms}}, {{3999ms, false}, {4s, true}}},
      {"the window counts from the connection",
       {{WatchEvent::Start, 10s}},
       {{13s, false}, {14s, true}}},
      {"one byte a second", Drip(0ms, 60), {{3999ms, false}, {4s, true}, {30s, true}}},
      {"1 KiB every 3 s",
       {{WatchEvent::Start, 0ms},
        {WatchEvent::Received, 3s, 1024},
        {WatchEvent::Received, 6s, 1024},
        {WatchEvent::Received, 9s, 1024}},
       {{3999ms, false}, {6s, false}, {9s, false}, {12999ms, false}, {13s, true}}},
      {"one large piece, then nothing",
       {{WatchEvent::Start, 0ms}, {WatchEvent::Received, 1s, 1 << 20}},
       {{4999ms, false}, {5s, true}}},
      {"1 KiB made up of two halves 2 s apart counts from the first",
       {{WatchEvent::Start, 0ms}, {WatchEvent::Received, 1s, 512}, {WatchEvent::Received, 3s, 512}},
       {{4999ms, false}, {5s, true}}},
      {"the last KiB after many small pieces",
       {{WatchEvent::Start, 0ms},
        {WatchEvent::Received, 1s, 1000},
        {WatchEvent::Received, 2s, 100},
        {WatchEvent::Received, 3s, 1000},
        {WatchEvent::Received, 3500ms, 24}},
       // The last 1,024 bytes began at 3 s, the 100 at 2 s do not make them up.
       {{6999ms, false}, {7s, true}}},
      {"a piece of the request going out",
       {{WatchEvent::Start, 0ms}, {WatchEvent::Sent, 3s}, {WatchEvent::Sent, 6s}},
       {{9999ms, false}, {10s, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All times are offsets from a fixed point, so hours can pass in a row without any waiting.
    const StallWatch::Clock::time_point zero{};
    StallWatch watch(4s, 1024);
    // Kept across the checks of a row, so each event reaches the watch once.
    size_t next = 0;
    for (const WatchCheck& check : c.checks) {
      // An event at the same instant as a check is delivered first: the KiB at 6 s counts for the
      // check at 6 s.
      for (; next < c.events.size() && c.events[next].at <= check.at; ++next) {
        const WatchEvent& e = c.events[next];
        if (e.kind == WatchEvent::Start) watch.Start(zero + e.at);
        if (e.kind == WatchEvent::Sent) watch.Sent(zero + e.at);
        if (e.kind == WatchEvent::Received) watch.Received(e.bytes, zero + e.at);
      }
      EXPECT_EQ(watch.Stalled(zero + check.at), check.stalled) << "at " << check.at.count() << " ms";
    }
  }
}

}  // namespace
