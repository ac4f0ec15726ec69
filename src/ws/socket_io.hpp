#pragma once
// The waits under a stream, with a deadline. The opening of a stream is bounded; an open stream
// waits for as long as its peer takes.

#include <chrono>
#include <string>

#include "base/error.hpp"
#include "base/socket.hpp"

namespace ws {

using Deadline = std::chrono::steady_clock::time_point;
constexpr Deadline kNoDeadline = Deadline::max();

// The deadline's own error, recognisable with Is().
vandrel::Error ErrTimedOut();

// Waits until `socket` is ready for `events` (POLLIN, POLLOUT); ErrTimedOut() once `deadline`
// passed.
vandrel::Error Await(vandrel::Socket socket, short events, Deadline deadline);

}  // namespace ws
