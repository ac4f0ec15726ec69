#pragma once
// A platform on 127.0.0.1 whose answers get lost, as behind a proxy that ends idle connections: it
// reads every request whole and records it; a write (POST, PATCH) it carries out and then closes
// the connection without a byte of answer, and so it does with any request that comes second on a
// connection and with any request it was told to drop. Any other request gets the answer scripted
// for its method and path (404 without one) on a connection kept open. Every wait ends when it is
// destroyed.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/tcp_service.hpp"

namespace support {

class AnswerLosingServer {
 public:
  AnswerLosingServer() { service_.Start(); }

  // Before the program runs.
  void Script(const std::string& method, const std::string& path, int status, std::string body) {
    answers_[method + " " + path] = {status, std::move(body)};
  }
  // Before the program runs: "<METHOD> <path>" is carried out and left unanswered on any
  // connection, a new one too.
  void Drop(const std::string& method, const std::string& path) { dropped_.insert(method + " " + path); }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(service_.Port()); }
  // How often "<METHOD> <path>" (the target before any "?") came, answered or not.
  int Received(const std::string& request) const {
    std::lock_guard<std::mutex> lock(mu_);
    return static_cast<int>(std::count(received_.begin(), received_.end(), request));
  }

 private:
  void Serve(vandrel::Socket fd) {
    std::string got;
    for (bool first = true;; first = false) {
      size_t headEnd;
      while ((headEnd = got.find("\r\n\r\n")) == std::string::npos) {
        if (!ReadMore(fd, got)) return;
      }
      std::string head = got.substr(0, headEnd + 2);
      std::string lower = head;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      size_t length = 0;
      if (size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
        length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
      }
      while (got.size() < headEnd + 4 + length) {
        if (!ReadMore(fd, got)) return;
      }
      got.erase(0, headEnd + 4 + length);
      std::string method = head.substr(0, head.find(' '));
      size_t targetStart = method.size() + 1;
      std::string target = head.substr(targetStart, head.find(' ', targetStart) - targetStart);
      std::string request = method + " " + target.substr(0, target.find('?'));
      {
        std::lock_guard<std::mutex> lock(mu_);
        received_.push_back(request);
      }
      if (method == "POST" || method == "PATCH" || !first || dropped_.count(request) != 0) return;
      auto scripted = answers_.find(request);
      std::pair<int, std::string> answer = scripted == answers_.end() ? std::pair<int, std::string>{404, "{}"}
                                                                      : scripted->second;
      std::string out = "HTTP/1.1 " + std::to_string(answer.first) +
                        " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string(answer.second.size()) + "\r\n\r\n" + answer.second;
      if (!SendAll(fd, out.data(), out.size())) return;
    }
  }

  static bool ReadMore(vandrel::Socket fd, std::string& got) {
    char buf[4096];
    const long n = ReadSome(fd, buf, sizeof buf);
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
    return true;
  }

  std::map<std::string, std::pair<int, std::string>> answers_;
  std::set<std::string> dropped_;
  mutable std::mutex mu_;
  std::vector<std::string> received_;
  TcpService service_{[this](vandrel::Socket fd) { Serve(fd); }};
};

}  // namespace support
