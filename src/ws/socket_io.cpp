/*
 * Turns an absolute deadline into a series of bounded polls, so interruptions and early wake-ups
 * never extend the total wait.
 */
#include "ws/socket_io.hpp"

#include <algorithm>

#include "base/system_error.hpp"
#include "internal/version/version.hpp"

namespace ws {

vandrel::Error ErrTimedOut() {
  static const vandrel::Error err = vandrel::NewError("no answer within " + std::to_string(version::StreamHandshakeLimit().count()) + "s");
  return err;
}

vandrel::Error Await(vandrel::Socket socket, short events, Deadline deadline) {
  for (;;) {
    int timeout = -1;
    if (deadline != kNoDeadline) {
      // Rounding up turns a remaining 0.4 ms into 1 ms; a timeout of 0 would make the loop spin.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return ErrTimedOut();
      // Capped at an hour to fit an int; a longer wait goes round the loop again.
      timeout = static_cast<int>(std::min<long long>(left.count(), 60 * 60 * 1000));
    }
    pollfd ready{socket, events, 0};
    const int n = vandrel::PollSockets(&ready, 1, timeout);
    // An error or hang-up is ready too: the call that follows tells which.
    if (n > 0) return {};
    if (n < 0 && !vandrel::Interrupted(vandrel::LastSocketError())) return vandrel::SystemError("poll");
  }
}

}  // namespace ws
