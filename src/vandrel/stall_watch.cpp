#include "vandrel/stall_watch.hpp"

#include <algorithm>

namespace vandrel {

void StallWatch::Received(size_t bytes, Clock::time_point now) {
  if (bytes == 0) return;
  total_ += bytes;
  recent_.push_back({now, total_});
  // An arrival that ended before the newest `least` bytes began no longer counts towards them;
  // the newest arrival always does.
  while (total_ >= least_ && recent_.front().total <= total_ - least_) recent_.pop_front();
}

bool StallWatch::Stalled(Clock::time_point now) const {
  if (!since_) return false;
  // Until `least` bytes came, the window counts from the start (or the last piece sent).
  Clock::time_point from = total_ >= least_ ? std::max(*since_, recent_.front().at) : *since_;
  return now - from >= window_;
}

}  // namespace vandrel
