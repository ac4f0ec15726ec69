#pragma once
// An HTTP proxy for tests that tunnels every CONNECT to one fixed port on 127.0.0.1, whatever
// host it names, and records the CONNECT request heads it was sent.

#include <mutex>
#include <string>
#include <vector>

#include "tcp_service.hpp"

namespace support {

class ConnectProxy {
 public:
  explicit ConnectProxy(unsigned short target);
  void Start() { service_.Start(); }
  void Stop() { service_.Stop(); }
  unsigned short Port() const { return service_.Port(); }
  std::vector<std::string> Heads() const;

 private:
  void Serve(int client);

  unsigned short target_;
  mutable std::mutex mu_;
  std::vector<std::string> heads_;
  TcpService service_;
};

}  // namespace support
