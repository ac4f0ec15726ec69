/*
 * Opens the local TCP listener, accepts clients and wraps each in a LocalConn for reading, writing
 * and closing. createDeviceListener reports the address and port really bound, which Accept then
 * uses in its error text. When the process runs out of descriptors, Accept borrows the spare one
 * to take a waiting client and close it. A LocalConn separates ending from releasing: Close shuts
 * the socket down, the destructor gives its number back.
 */
#include "stream/listener.hpp"

#include "base/system_error.hpp"

namespace stream {

namespace {

int PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

}  // namespace

vandrel::Result<Listener> createDeviceListener(const std::string& address, int port) {
  // Brackets keep an IPv6 address apart from the port: "::1" and 80 give "[::1]:80".
  const std::string where = (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" + std::to_string(port);
  if (port < 0 || port > 65535) return {{}, vandrel::NewError("listen tcp " + where + ": invalid port")};
  vandrel::StartSockets();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  // An empty address passes a null host, which with AI_PASSIVE resolves to the wildcard address,
  // so the listener is not tied to one interface.
  const int rc = ::getaddrinfo(address.empty() ? nullptr : address.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) return {{}, vandrel::NewError("listen tcp " + where + ": " + gai_strerror(rc))};
  vandrel::Error err;
  vandrel::Socket fd = vandrel::kNoSocket;
  // Candidates are tried in order until one binds and listens; `err` keeps the latest failure and
  // is returned only if none succeeds.
  for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
    fd = vandrel::OpenSocket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
    if (fd == vandrel::kNoSocket) {
      err = vandrel::SystemError("listen tcp " + where);
      continue;
    }
    vandrel::ClaimPort(fd);
    if (::bind(fd, ai->ai_addr, static_cast<socklen_t>(ai->ai_addrlen)) == 0 && ::listen(fd, SOMAXCONN) == 0) break;
    err = vandrel::SystemError("listen tcp " + where);
    vandrel::CloseSocket(fd);
    fd = vandrel::kNoSocket;
  }
  ::freeaddrinfo(found);
  if (fd == vandrel::kNoSocket) return {{}, err};

  // Asked of the socket rather than taken from the arguments, since port 0 lets the system choose
  // and `address` may be a host name.
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  Listener listener{fd, "", PortOf(bound)};
  char text[INET6_ADDRSTRLEN] = {};
  if (bound.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&bound)->sin6_addr, text, sizeof text);
  } else {
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&bound)->sin_addr, text, sizeof text);
  }
  listener.ip = text;
  return {listener, {}};
}

SpareDescriptor::SpareDescriptor() { Take(); }

SpareDescriptor::~SpareDescriptor() { Give(); }

AcceptResult Accept(const Listener& listener, SpareDescriptor& spare) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  const vandrel::Socket fd = vandrel::AcceptSocket(listener.fd, reinterpret_cast<sockaddr*>(&peer), &size);
  if (fd == vandrel::kNoSocket) {
    const bool exhausted = vandrel::OutOfSockets(vandrel::LastSocketError());
    AcceptResult failed{nullptr, 0, vandrel::SystemError("accept tcp " + listener.ip + ":" + std::to_string(listener.port))};
    if (!exhausted) return failed;
    failed.outOfDescriptors = true;
    // The client must be closed inside the lending, so that a number is free again when the spare
    // is taken back. If nothing can be accepted, closedOne stays false.
    spare.Lend([&] {
      const vandrel::Socket taken = vandrel::AcceptSocket(listener.fd, nullptr, nullptr);
      if (taken == vandrel::kNoSocket) return;
      vandrel::CloseSocket(taken);
      failed.closedOne = true;
    });
    return failed;
  }
  // What the component sends goes out to the client at once, as over the stream.
  vandrel::SetNoDelay(fd);
  return {std::make_shared<LocalConn>(fd), PortOf(peer), {}};
}

void StopAccepting(const Listener& listener) { vandrel::StopListening(listener.fd); }

LocalConn::~LocalConn() { vandrel::CloseSocket(fd_); }

// `size` must be above zero: recv returns 0 for an empty buffer too, which would read as the end
// of the stream.
LocalConn::ReadResult LocalConn::Read(char* buffer, size_t size) {
  for (;;) {
    const auto n = ::recv(fd_, buffer, vandrel::SocketLength(size), 0);
    if (n > 0) return {static_cast<size_t>(n), false, {}};
    if (n == 0) return {0, true, {}};
    if (vandrel::Interrupted(vandrel::LastSocketError())) continue;
    return {0, false, vandrel::SystemError("read from the local connection")};
  }
}

// One send may take only part: of 65536 bytes with 40000 taken, the loop goes on with the last
// 25536.
vandrel::Error LocalConn::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto n = ::send(fd_, bytes.data(), vandrel::SocketLength(bytes.size()), vandrel::kSendFlags);
    if (n < 0) {
      if (vandrel::Interrupted(vandrel::LastSocketError())) continue;
      return vandrel::SystemError("write to the local connection");
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Both tasks of a relay call this; the flag under the lock lets only the first call shut the
// socket down.
void LocalConn::Close() {
  std::lock_guard<std::mutex> lock(mu_);
  if (closed_) return;
  closed_ = true;
  // Wakes every task blocked on it; the number stays taken until the destructor.
  vandrel::ShutdownSocket(fd_);
}

}  // namespace stream
