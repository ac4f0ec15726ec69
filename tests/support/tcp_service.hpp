#pragma once
// A plain TCP server on 127.0.0.1 for tests, one thread per connection. Stop() shuts down every
// connection (and every socket a connection registered with Track) and joins every thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

class TcpService {
 public:
  // Serves one accepted connection; the service closes it afterwards.
  using Serve = std::function<void(int fd)>;

  explicit TcpService(Serve serve) : serve_(std::move(serve)) {}
  ~TcpService() { Stop(); }
  TcpService(const TcpService&) = delete;
  TcpService& operator=(const TcpService&) = delete;

  void Start();
  void Stop();
  unsigned short Port() const { return port_; }
  int Connections() const { return connections_; }
  // Another socket a connection opened, ended by Stop() as well until Forget.
  void Track(int fd);
  void Forget(int fd);

 private:
  Serve serve_;
  int listener_ = -1;
  unsigned short port_ = 0;
  std::atomic<int> connections_{0};
  bool stopping_ = false;
  std::mutex mu_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// A connection to 127.0.0.1:`port`, or -1.
int ConnectLoopback(unsigned short port);
// Writes all of `size` bytes; false when the peer is gone.
bool SendAll(int fd, const char* data, size_t size);
// Reads until `size` bytes came or the peer ended; each read waits five seconds at the most.
std::string ReadBytes(int fd, size_t size);

}  // namespace support
