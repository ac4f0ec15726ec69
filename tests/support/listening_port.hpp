#pragma once
// The port a `local-connect` run listens on, read from its success line.

#include <chrono>

#include "re2/re2.h"
#include "support/child_process.hpp"
#include "support/tcp_service.hpp"

namespace support {

// A connection to that port, once the success line comes (within `wait`); kNoSocket when it does
// not.
inline vandrel::Socket ConnectToListeningPort(ChildProcess& child,
                                              std::chrono::milliseconds wait = std::chrono::seconds(10)) {
  int port = 0;
  if (!child.WaitForOutput(" are forwarded to ", wait) ||
      !RE2::PartialMatch(child.Out(), R"(Connections to 127\.0\.0\.1:(\d+) )", &port)) {
    return vandrel::kNoSocket;
  }
  return ConnectLoopback(static_cast<unsigned short>(port));
}

}  // namespace support
