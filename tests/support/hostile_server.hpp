#pragma once
// A peer on 127.0.0.1 that misbehaves on purpose, for the program's limits: it takes every
// connection, reads the request's head and then, as told, says nothing at all, sends an answer's
// head and goes silent, sends an endless body, drips its answer one byte a second, or sends a large
// answer steadily for a few seconds. Every wait ends when it is destroyed.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

class HostileServer {
 public:
  enum class Mode {
    Silent,          // reads and never answers (nor completes a TLS handshake)
    HeadThenSilent,  // sends a 200 head promising a body, then nothing
    DeclaredHuge,    // sends a 200 head declaring a body of 1 GiB, then nothing
    EndlessBody,     // sends a 200 head without a length and body bytes until the client goes
    DrippedHead,     // sends a 200 head one byte a second
    DrippedBody,     // sends a 200 head declaring a body of 10 MB, then the body one byte a second
    SteadyBody,      // sends a JSON text of kSteadySize bytes in 64 KiB pieces, ten a second
  };
  static constexpr size_t kSteadySize = size_t(4) << 20;

  explicit HostileServer(Mode mode) : mode_(mode) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~HostileServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    acceptor_.join();
    {
      std::lock_guard<std::mutex> lock(mu_);
      for (int c : clients_) ::shutdown(c, SHUT_RDWR);
    }
    for (std::thread& t : threads_) t.join();
    for (int c : clients_) ::close(c);
    ::close(fd_);
  }
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string Address(const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
  }

 private:
  void Accept() {
    for (;;) {
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0 || stopping_) {
        if (c >= 0) ::close(c);
        return;
      }
      std::lock_guard<std::mutex> lock(mu_);
      clients_.push_back(c);
      threads_.emplace_back([this, c] { Serve(c); });
    }
  }

  void Serve(int c) {
    if (mode_ == Mode::Silent) return Hold(c);
    std::string got;
    char buf[4096];
    while (got.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) return;
      got.append(buf, static_cast<size_t>(n));
    }
    std::string length = mode_ == Mode::EndlessBody    ? "Connection: close"
                         : mode_ == Mode::DeclaredHuge ? "Content-Length: 1073741824"
                         : mode_ == Mode::DrippedBody  ? "Content-Length: 10000000"
                         : mode_ == Mode::SteadyBody   ? "Content-Length: " + std::to_string(kSteadySize)
                                                       : "Content-Length: 100";
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + length + "\r\n\r\n";
    if (mode_ == Mode::DrippedHead) return Drip(c, head);
    if (!WriteAll(c, head)) return;
    if (mode_ == Mode::DrippedBody) return Drip(c, std::string(10000000, ' '));
    if (mode_ == Mode::SteadyBody) {
      std::string body = '"' + std::string(kSteadySize - 2, 'x') + '"';
      for (size_t at = 0; at < body.size() && WriteAll(c, body.substr(at, 1 << 16)) && Pause(c, 100); at += 1 << 16) {
      }
      return Hold(c);
    }
    if (mode_ != Mode::EndlessBody) return Hold(c);
    const std::string chunk(1 << 16, ' ');
    while (!stopping_ && WriteAll(c, chunk)) {
    }
  }

  void Drip(int c, const std::string& data) {
    for (size_t at = 0; at < data.size() && WriteAll(c, data.substr(at, 1)) && Pause(c, 1000); ++at) {
    }
  }

  // Waits `ms` milliseconds, less when the client or the server goes; false when the server goes.
  bool Pause(int c, int ms) {
    pollfd p{c, POLLIN, 0};
    if (::poll(&p, 1, ms) > 0) {
      char buf[4096];
      if (::read(c, buf, sizeof buf) <= 0) return false;
    }
    return !stopping_;
  }

  // Keeps the connection open without a word until the client or the server goes.
  void Hold(int c) {
    char buf[4096];
    while (!stopping_) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0 && ::read(c, buf, sizeof buf) <= 0) return;
    }
  }

  static bool WriteAll(int c, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
      ssize_t n = ::send(c, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  Mode mode_;
  int fd_ = -1;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::vector<int> clients_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace support
