#pragma once
// Which HTTP proxy a stream goes through, from the standard variables: HTTPS_PROXY for "wss"
// and HTTP_PROXY for "ws" (upper case before lower case), with the NO_PROXY exceptions. The
// stream is tunnelled through the proxy with CONNECT.

#include <functional>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/result.hpp"
#include "ws/url.hpp"

namespace ws {

using EnvLookup = std::function<std::string(const std::string& name)>;
// The process environment.
std::string GetEnv(const std::string& name);

struct Proxy {
  std::string host;
  int port = 0;
  std::string authorization;  // the Proxy-Authorization value for credentials in the address
};

// The proxy for `target`; none: connect directly. Loopback targets ("localhost", 127.0.0.0/8,
// ::1) never go through a proxy.
vandrel::Result<std::optional<Proxy>> ProxyFor(const URL& target, const EnvLookup& env = GetEnv);

}  // namespace ws
