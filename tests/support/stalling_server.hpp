#pragma once
// A server on 127.0.0.1 that sends an answer's headers and the start of its body, then holds the
// rest back until it goes (at most a few seconds): for time limits that must cover the body.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "support/tcp_service.hpp"

namespace support {

class StallingServer {
 public:
  StallingServer() { service_.Start(); }
  ~StallingServer() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stopped_ = true;
    }
    stop_.notify_all();
    service_.Stop();
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(service_.Port()); }

 private:
  void Serve(vandrel::Socket c) {
    std::string got;
    char buf[1024];
    while (got.find("\r\n\r\n") == std::string::npos) {
      const long n = ReadSome(c, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nv9";
    (void)SendAll(c, head.data(), head.size());  // a client gone early has nothing to stall
    std::unique_lock<std::mutex> lock(mu_);
    stop_.wait_for(lock, std::chrono::seconds(5), [this] { return stopped_; });
  }

  std::mutex mu_;
  std::condition_variable stop_;
  bool stopped_ = false;
  TcpService service_{[this](vandrel::Socket c) { Serve(c); }};
};

}  // namespace support
