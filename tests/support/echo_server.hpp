#pragma once
// A TCP echo server on 127.0.0.1 for the port-forward tests and the benchmark: every byte read is
// written back on the same connection.

#include "tcp_service.hpp"

namespace support {

class EchoServer {
 public:
  EchoServer();
  void Start() { service_.Start(); }
  void Stop() { service_.Stop(); }
  unsigned short Port() const { return service_.Port(); }
  int Connections() const { return service_.Connections(); }

 private:
  TcpService service_;
};

}  // namespace support
