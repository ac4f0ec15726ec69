#pragma once
// A peer on 127.0.0.1 that misbehaves on purpose, for the program's limits: it takes every
// connection, reads the request's head and then, as told, says nothing at all, sends an answer's
// head and goes silent, sends an endless body, drips its answer one byte a second, or sends a large
// answer steadily for a few seconds. Every wait ends when it is destroyed.

#include <atomic>
#include <cstddef>
#include <string>

#include "support/tcp_service.hpp"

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

  explicit HostileServer(Mode mode) : mode_(mode) { service_.Start(); }
  ~HostileServer() {
    stopping_ = true;
    service_.Stop();
  }
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string Address(const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(service_.Port());
  }

 private:
  void Serve(vandrel::Socket c) {
    if (mode_ == Mode::Silent) return Hold(c);
    std::string got;
    char buf[4096];
    while (got.find("\r\n\r\n") == std::string::npos) {
      const long n = ReadSome(c, buf, sizeof buf);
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

  void Drip(vandrel::Socket c, const std::string& data) {
    for (size_t at = 0; at < data.size() && WriteAll(c, data.substr(at, 1)) && Pause(c, 1000); ++at) {
    }
  }

  // Waits `ms` milliseconds, less when the client or the server goes; false when the server goes.
  bool Pause(vandrel::Socket c, int ms) {
    pollfd p{c, POLLIN, 0};
    if (vandrel::PollSockets(&p, 1, ms) > 0) {
      char buf[4096];
      if (ReadSome(c, buf, sizeof buf) <= 0) return false;
    }
    return !stopping_;
  }

  // Keeps the connection open without a word until the client or the server goes.
  void Hold(vandrel::Socket c) {
    char buf[4096];
    while (!stopping_) {
      pollfd p{c, POLLIN, 0};
      if (vandrel::PollSockets(&p, 1, 100) > 0 && ReadSome(c, buf, sizeof buf) <= 0) return;
    }
  }

  static bool WriteAll(vandrel::Socket c, const std::string& data) { return SendAll(c, data.data(), data.size()); }

  Mode mode_;
  std::atomic<bool> stopping_{false};
  TcpService service_{[this](vandrel::Socket c) { Serve(c); }};
};

}  // namespace support
