#pragma once
// An HTTP proxy for tests that sends everything to one fixed port on 127.0.0.1, whatever host a
// request names: a CONNECT becomes a tunnel, a request in absolute form ("GET http://host/path")
// goes on in origin form with "Connection: close", so that each forwarded request has a connection
// of its own. It records the request heads it was sent, as they came.

#include <mutex>
#include <string>
#include <vector>

#include "tcp_service.hpp"

namespace support {

class ConnectProxy {
 public:
  explicit ConnectProxy(unsigned short target);
  // On a free port of 127.0.0.1 unless told otherwise (see TcpService::Start).
  void Start(const std::string& ip = "127.0.0.1", unsigned short port = 0) {
    ip_ = ip;
    service_.Start(ip, port);
  }
  void Stop() { service_.Stop(); }
  unsigned short Port() const { return service_.Port(); }
  // "http://<ip>:<port>"
  std::string Address() const { return "http://" + ip_ + ":" + std::to_string(Port()); }
  std::vector<std::string> Heads() const;
  // Forgets the heads recorded so far.
  void Reset();

 private:
  void Serve(vandrel::Socket client);

  unsigned short target_;
  std::string ip_;
  mutable std::mutex mu_;
  std::vector<std::string> heads_;
  TcpService service_;
};

}  // namespace support
