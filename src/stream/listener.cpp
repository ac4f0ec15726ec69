#include "stream/listener.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace stream {

namespace {

vandrel::Error SystemError(const std::string& what) { return vandrel::NewError(what + ": " + std::strerror(errno)); }

int PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

}  // namespace

vandrel::Result<Listener> createDeviceListener(const std::string& address, int port) {
  const std::string where = (address.find(':') != std::string::npos ? "[" + address + "]" : address) + ":" + std::to_string(port);
  if (port < 0 || port > 65535) return {{}, vandrel::NewError("listen tcp " + where + ": invalid port")};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(address.empty() ? nullptr : address.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (rc != 0) return {{}, vandrel::NewError("listen tcp " + where + ": " + gai_strerror(rc))};
  vandrel::Error err;
  int fd = -1;
  for (addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      err = SystemError("listen tcp " + where);
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) break;
    err = SystemError("listen tcp " + where);
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  if (fd < 0) return {{}, err};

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

void SpareDescriptor::Give() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SpareDescriptor::Take() {
  if (fd_ < 0) fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

AcceptResult Accept(const Listener& listener, SpareDescriptor& spare) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  const int fd = ::accept4(listener.fd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  if (fd < 0) {
    const bool exhausted = errno == EMFILE || errno == ENFILE;
    AcceptResult failed{nullptr, 0, SystemError("accept tcp " + listener.ip + ":" + std::to_string(listener.port))};
    if (!exhausted) return failed;
    failed.outOfDescriptors = true;
    spare.Lend([&] {
      const int taken = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (taken < 0) return;
      ::close(taken);
      failed.closedOne = true;
    });
    return failed;
  }
  // What the component sends goes out to the client at once, as over the stream.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return {std::make_shared<LocalConn>(fd), PortOf(peer), {}};
}

int FreeDescriptors() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  DIR* open = ::opendir("/proc/self/fd");
  if (open == nullptr) return 0;
  long used = -1;  // the folder's own descriptor is among the entries
  while (dirent* entry = ::readdir(open)) {
    if (entry->d_name[0] != '.') ++used;
  }
  ::closedir(open);
  const long free = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - used;
  return free > 0 ? static_cast<int>(free) : 0;
}

void StopAccepting(const Listener& listener) { ::shutdown(listener.fd, SHUT_RDWR); }

LocalConn::~LocalConn() { ::close(fd_); }

LocalConn::ReadResult LocalConn::Read(char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, size, 0);
    if (n > 0) return {static_cast<size_t>(n), false, {}};
    if (n == 0) return {0, true, {}};
    if (errno == EINTR) continue;
    return {0, false, SystemError("read from the local connection")};
  }
}

vandrel::Error LocalConn::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("write to the local connection");
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

void LocalConn::Close() {
  std::lock_guard<std::mutex> lock(mu_);
  if (closed_) return;
  closed_ = true;
  // Wakes every task blocked on it; the number stays taken until the destructor.
  ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace stream
