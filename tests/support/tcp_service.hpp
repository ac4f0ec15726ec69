#pragma once
// A plain TCP server for tests on the loopback range, one thread per connection: on a free port
// of 127.0.0.1 unless told otherwise. Stop() shuts down every connection (and every socket a
// connection registered with Track) and joins every thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/socket.hpp"

namespace support {

class TcpService {
 public:
  // Serves one accepted connection; the service closes it afterwards.
  using Serve = std::function<void(vandrel::Socket fd)>;

  explicit TcpService(Serve serve) : serve_(std::move(serve)) {}
  ~TcpService() { Stop(); }
  TcpService(const TcpService&) = delete;
  TcpService& operator=(const TcpService&) = delete;

  // Listens on `ip`:`port` (0: a free one); throws where that is taken.
  void Start(const std::string& ip = "127.0.0.1", unsigned short port = 0);
  void Stop();
  unsigned short Port() const { return port_; }
  int Connections() const { return connections_; }
  // Another socket a connection opened, ended by Stop() as well until Forget.
  void Track(vandrel::Socket fd);
  void Forget(vandrel::Socket fd);

 private:
  Serve serve_;
  vandrel::Socket listener_ = vandrel::kNoSocket;
  unsigned short port_ = 0;
  std::atomic<int> connections_{0};
  bool stopping_ = false;
  std::mutex mu_;
  std::vector<vandrel::Socket> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// A connected pair of TCP sockets on 127.0.0.1, for what runs over one: the connecting end, then
// the accepted one. Throws when the system refuses.
std::pair<vandrel::Socket, vandrel::Socket> LoopbackPair();
// A connection to 127.0.0.1:`port`, or vandrel::kNoSocket.
vandrel::Socket ConnectLoopback(unsigned short port);
// Writes all of `size` bytes; false when the peer is gone.
bool SendAll(vandrel::Socket fd, const char* data, size_t size);
// Reads what is there, waiting for it; 0 at the peer's end, negative on a failure.
long ReadSome(vandrel::Socket fd, char* buffer, size_t size);
// Reads until `size` bytes came or the peer ended; each read waits five seconds at the most.
std::string ReadBytes(vandrel::Socket fd, size_t size);

}  // namespace support
