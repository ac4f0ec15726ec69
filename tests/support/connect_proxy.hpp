#pragma once
// An HTTP proxy for tests that tunnels every CONNECT to one fixed port on 127.0.0.1, whatever
// host it names, and records the CONNECT request heads it was sent.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

class ConnectProxy {
 public:
  explicit ConnectProxy(unsigned short target) : target_(target) {}
  ~ConnectProxy() { Stop(); }
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  void Start();
  void Stop();
  unsigned short Port() const { return port_; }
  std::vector<std::string> Heads() const;

 private:
  void Serve(int client);

  unsigned short target_;
  int listener_ = -1;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mu_;
  std::vector<std::string> heads_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace support
