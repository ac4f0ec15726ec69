#pragma once

#include <string>

#include "base/error.hpp"
#include "base/result.hpp"

namespace ws {

// A stream address: scheme "ws" or "wss".
struct URL {
  std::string scheme;
  std::string host;    // without the brackets of an IPv6 literal
  int port = 0;        // the explicit port, or 80 / 443 by scheme
  bool explicitPort = false;
  std::string target;  // path and query as written, "/" when empty

  bool Secure() const { return scheme == "wss"; }
  // host or host:port as the Host header and a CONNECT request name it.
  std::string Authority() const;
};

vandrel::Result<URL> ParseURL(const std::string& text);

}  // namespace ws
