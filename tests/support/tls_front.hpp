#pragma once
// A TLS front for a plain server of the tests on 127.0.0.1, as a proxy that terminates TLS is: it
// ends each connection's TLS and relays its bytes to the server, stream upgrades included. It
// presents a certificate for 127.0.0.1, written as PEM for the client to trust, except on the
// connections a test picks, which get another self-signed one that nobody trusts.

#include <atomic>
#include <boost/asio/ssl/context.hpp>
#include <set>
#include <string>

#include "tcp_service.hpp"

namespace support {

class TlsFront {
 public:
  // `untrusted`: the connections, counted from 1 in the order they come, that get the certificate
  // nobody trusts.
  TlsFront(unsigned short target, const std::string& pemPath, std::set<int> untrusted);
  void Start() { service_.Start(); }
  void Stop() { service_.Stop(); }
  // "https://127.0.0.1:<port>"
  std::string Address() const { return "https://127.0.0.1:" + std::to_string(service_.Port()); }

 private:
  void Serve(vandrel::Socket client);

  unsigned short target_;
  std::set<int> untrusted_;
  std::atomic<int> served_{0};
  boost::asio::ssl::context trusted_, stranger_;
  TcpService service_;
};

}  // namespace support
