#pragma once
// A TCP echo server on 127.0.0.1 for the port-forward tests and the benchmark: every byte read is
// written back on the same connection. Stop() ends every connection and joins its threads.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace support {

class EchoServer {
 public:
  EchoServer() = default;
  ~EchoServer() { Stop(); }
  EchoServer(const EchoServer&) = delete;
  EchoServer& operator=(const EchoServer&) = delete;

  void Start();
  void Stop();
  unsigned short Port() const { return port_; }
  int Connections() const { return connections_; }

 private:
  void Serve(int fd);

  int listener_ = -1;
  unsigned short port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace support
