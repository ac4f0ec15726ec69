#include "ws/socket_io.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifndef VANDREL_STREAM_HANDSHAKE_SECONDS
#define VANDREL_STREAM_HANDSHAKE_SECONDS 30
#endif

namespace ws {

std::chrono::seconds HandshakeLimit() { return std::chrono::seconds(VANDREL_STREAM_HANDSHAKE_SECONDS); }

vandrel::Error ErrTimedOut() {
  static const vandrel::Error err = vandrel::NewError("no answer within " + std::to_string(HandshakeLimit().count()) + "s");
  return err;
}

vandrel::Error SystemError(const std::string& what) { return vandrel::NewError(what + ": " + std::strerror(errno)); }

vandrel::Error Await(int fd, short events, Deadline deadline) {
  for (;;) {
    int timeout = -1;
    if (deadline != kNoDeadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return ErrTimedOut();
      timeout = static_cast<int>(std::min<long long>(left.count(), 60 * 60 * 1000));
    }
    pollfd ready{fd, events, 0};
    const int n = ::poll(&ready, 1, timeout);
    // An error or hang-up is ready too: the call that follows tells which.
    if (n > 0) return {};
    if (n < 0 && errno != EINTR) return SystemError("poll");
  }
}

namespace {

vandrel::Error ConnectOne(int fd, const addrinfo& address, Deadline deadline) {
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return {};
  if (errno != EINPROGRESS && errno != EINTR) return SystemError("connect");
  if (vandrel::Error err = Await(fd, POLLOUT, deadline)) return err;
  int failure = 0;
  socklen_t size = sizeof failure;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0) return SystemError("connect");
  if (failure != 0) {
    errno = failure;
    return SystemError("connect");
  }
  return {};
}

}  // namespace

vandrel::Result<int> ConnectTcp(const std::string& host, int port, Deadline deadline) {
  const std::string where = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) return {-1, vandrel::NewError("cannot resolve " + host + ": " + gai_strerror(rc))};
  vandrel::Error err;
  int fd = -1;
  for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      err = SystemError("socket");
      continue;
    }
    err = ConnectOne(fd, *ai, deadline);
    if (!err) break;
    ::close(fd);
    fd = -1;
    if (err.Is(ErrTimedOut())) break;
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    const std::string why = err.Message();
    const size_t colon = why.find(": ");
    return {-1, vandrel::NewError("cannot connect to " + where + ": " +
                                  (err.Is(ErrTimedOut()) || colon == std::string::npos ? why : why.substr(colon + 2)))};
  }
  // Small frames (keystrokes, keepalives) go out at once.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return {fd, {}};
}

}  // namespace ws
