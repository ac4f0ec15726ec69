/*
 * Runs a threaded TCP server for tests, together with blocking helpers that connect, send and read
 * over loopback. Start() binds before it launches the accepting thread, so Port() is usable once
 * it returns; that thread then gives each connection a thread of its own. The list of open sockets
 * and the stopping flag are shared under one mutex, which lets Stop() wake handlers blocked on a
 * socket and then join them.
 */
#include "tcp_service.hpp"

#include <algorithm>
#include <stdexcept>

namespace support {

namespace {

sockaddr_in Loopback(unsigned short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// A listener on `address` (a free port where its port is 0), and its port.
vandrel::Socket Listen(sockaddr_in address, int backlog, unsigned short& port) {
  const vandrel::Socket listener = vandrel::OpenSocket(AF_INET, SOCK_STREAM, 0);
  // A fixed port is taken again by the next run, past the last one's connections in TIME_WAIT.
  if (listener != vandrel::kNoSocket && address.sin_port != 0) vandrel::ClaimPort(listener);
  // bind takes the requested address from this variable and getsockname overwrites it with the
  // bound one, so a request for port 0 ends with the port the system picked.
  socklen_t size = sizeof address;
  if (listener == vandrel::kNoSocket || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, backlog) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (listener != vandrel::kNoSocket) vandrel::CloseSocket(listener);
    char ip[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &address.sin_addr, ip, sizeof ip);
    throw std::runtime_error(std::string("cannot listen on ") + ip + ":" + std::to_string(ntohs(address.sin_port)));
  }
  port = ntohs(address.sin_port);
  return listener;
}

}  // namespace

void TcpService::Start(const std::string& ip, unsigned short port) {
  sockaddr_in address = Loopback(port);
  if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) throw std::runtime_error("not an IPv4 address: " + ip);
  listener_ = Listen(address, 64, port_);
  acceptor_ = std::thread([this] {
    for (;;) {
      const vandrel::Socket fd = vandrel::AcceptSocket(listener_, nullptr, nullptr);
      // A failed accept ends the loop, and Stop() relies on this to join the thread.
      if (fd == vandrel::kNoSocket) return;
      std::lock_guard<std::mutex> lock(mu_);
      // Stop() has already walked open_ by now, so a connection added here would never be shut
      // down and its join could hang.
      if (stopping_) {
        vandrel::CloseSocket(fd);
        return;
      }
      ++connections_;
      open_.push_back(fd);
      threads_.emplace_back([this, fd] {
        serve_(fd);
        // Forgotten before it is closed: the system may reuse the number at once, and Stop() would
        // then shut down an unrelated socket.
        Forget(fd);
        vandrel::ShutdownSocket(fd);
        vandrel::CloseSocket(fd);
      });
    }
  });
}

void TcpService::Stop() {
  // Makes a second call, or one without a successful Start(), do nothing.
  if (!acceptor_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
    for (vandrel::Socket fd : open_) vandrel::ShutdownSocket(fd);
  }
  vandrel::StopListening(listener_);
  // The acceptor alone adds to threads_, so once it is joined the list can be walked without the
  // lock. Holding mu_ during the joins would deadlock with Forget().
  acceptor_.join();
  vandrel::CloseSocket(listener_);
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void TcpService::Track(vandrel::Socket fd) {
  std::lock_guard<std::mutex> lock(mu_);
  open_.push_back(fd);
  // Covers a socket registered after Stop() walked the list.
  if (stopping_) vandrel::ShutdownSocket(fd);
}

void TcpService::Forget(vandrel::Socket fd) {
  std::lock_guard<std::mutex> lock(mu_);
  open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
}

std::pair<vandrel::Socket, vandrel::Socket> LoopbackPair() {
  unsigned short port = 0;
  const vandrel::Socket listener = Listen(Loopback(0), 1, port);
  const vandrel::Socket client = ConnectLoopback(port);
  // One thread can do both ends, since connect completes against the listen queue before accept is
  // called.
  const vandrel::Socket accepted = client == vandrel::kNoSocket ? vandrel::kNoSocket : vandrel::AcceptSocket(listener, nullptr, nullptr);
  vandrel::CloseSocket(listener);
  if (accepted == vandrel::kNoSocket) {
    if (client != vandrel::kNoSocket) vandrel::CloseSocket(client);
    throw std::runtime_error("cannot connect a socket pair on 127.0.0.1");
  }
  return {client, accepted};
}

vandrel::Socket ConnectLoopback(unsigned short port) {
  const vandrel::Socket fd = vandrel::OpenSocket(AF_INET, SOCK_STREAM, 0);
  if (fd == vandrel::kNoSocket) return fd;
  sockaddr_in address = Loopback(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    vandrel::CloseSocket(fd);
    return vandrel::kNoSocket;
  }
  return fd;
}

bool SendAll(vandrel::Socket fd, const char* data, size_t size) {
  while (size > 0) {
    // send may take only part: of 10 bytes with 4 taken, the next round sends the remaining 6.
    const auto n = ::send(fd, data, vandrel::SocketLength(size), vandrel::kSendFlags);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

long ReadSome(vandrel::Socket fd, char* buffer, size_t size) {
  return static_cast<long>(::recv(fd, buffer, vandrel::SocketLength(size), 0));
}

std::string ReadBytes(vandrel::Socket fd, size_t size) {
  std::string text;
  char buffer[4096];
  while (text.size() < size) {
    pollfd ready{fd, POLLIN, 0};
    if (vandrel::PollSockets(&ready, 1, 5000) <= 0) break;
    // Reads up to a full buffer, so the result can exceed `size`: asked for 5 with 8 waiting, it
    // returns 8.
    const long n = ReadSome(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace support
