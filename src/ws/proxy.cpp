/*
 * Decides from environment settings whether a target is reached directly or through an HTTP proxy.
 * ProxyFor picks the variable by the target's scheme, gives up early for an empty setting or a
 * loopback host, then tries the NO_PROXY entries one by one, and parses the proxy address last. A
 * malformed setting is therefore reported only for targets that would use it. Nothing is cached:
 * each call asks the lookup it was given again.
 */
#include "ws/proxy.hpp"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <cstdlib>

#include "base/text.hpp"
#include "utils/formats/base64.hpp"
#include "vandrel/url.hpp"
#include "ws/url.hpp"

namespace ws {

namespace ip = boost::asio::ip;

namespace {

// An empty upper-case value counts as unset, so the lower-case name is then asked.
std::string FirstOf(const EnvLookup& env, const std::string& upper) {
  std::string value = env(upper);
  return value.empty() ? env(vandrel::Lower(upper)) : value;
}

// Names are not resolved: apart from "localhost", only an address literal can be loopback.
bool IsLoopback(const std::string& host) {
  if (vandrel::Lower(host) == "localhost") return true;
  boost::system::error_code ec;
  ip::address address = ip::make_address(host, ec);
  return !ec && address.is_loopback();
}

// A host name, an unreadable block or a block of the other address family gives false, not an
// error.
bool InNetwork(const std::string& cidr, const std::string& host) {
  boost::system::error_code ec;
  ip::address address = ip::make_address(host, ec);
  if (ec) return false;
  if (address.is_v4()) {
    ip::network_v4 net = ip::make_network_v4(cidr, ec);
    return !ec && (address.to_v4().to_uint() & net.netmask().to_uint()) == net.network().to_uint();
  }
  ip::network_v6 net = ip::make_network_v6(cidr, ec);
  if (ec) return false;
  // Gives the host the block's prefix length, so that equal canonical forms mean equal leading
  // bits.
  ip::network_v6 own(address.to_v6(), net.prefix_length());
  return own.canonical() == net.canonical();
}

// One NO_PROXY entry: "*", an address, a CIDR block, or a host name (optionally with a port)
// that also covers its subdomains; a leading "." names only the subdomains and the domain itself.
bool Excluded(const std::string& entry, const URL& target) {
  if (entry == "*") return true;
  const std::string host = vandrel::Lower(target.host);
  if (entry.find('/') != std::string::npos) return InNetwork(entry, host);
  boost::system::error_code ec;
  // Addresses are compared parsed, before the port split below, which would cut a bare "::1" at
  // its last colon.
  ip::address entryAddress = ip::make_address(entry, ec);
  if (!ec) {
    ip::address hostAddress = ip::make_address(host, ec);
    return !ec && hostAddress == entryAddress;
  }
  std::string name = entry;
  const size_t colon = name.rfind(':');
  if (colon != std::string::npos && name.find(']') == std::string::npos) {
    if (name.substr(colon + 1) != std::to_string(target.port)) return false;
    name = name.substr(0, colon);
  }
  if (!name.empty() && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  if (!name.empty() && name.front() == '.') name = name.substr(1);
  if (name.empty()) return false;
  // The dot check keeps "example.com" from covering "badexample.com", while "a.example.com"
  // matches.
  return host == name || (host.size() > name.size() && host.compare(host.size() - name.size(), name.size(), name) == 0 &&
                          host[host.size() - name.size() - 1] == '.');
}

// A "%" without two hex digits after it stays as written.
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

vandrel::Result<std::optional<Proxy>> ProxyFor(const URL& target, const EnvLookup& env) {
  std::string setting = vandrel::TrimHTTPSpace(FirstOf(env, target.Secure() ? "HTTPS_PROXY" : "HTTP_PROXY"));
  if (setting.empty() || IsLoopback(target.host)) return {};
  const std::string exceptions = FirstOf(env, "NO_PROXY");
  size_t pos = 0;
  // An empty list makes one pass with an empty entry, which is skipped.
  while (pos <= exceptions.size()) {
    size_t comma = exceptions.find(',', pos);
    if (comma == std::string::npos) comma = exceptions.size();
    std::string entry = vandrel::Lower(vandrel::TrimHTTPSpace(exceptions.substr(pos, comma - pos)));
    if (!entry.empty() && Excluded(entry, target)) return {};
    pos = comma + 1;
  }

  std::string address = setting.find("://") == std::string::npos ? "http://" + setting : setting;
  const std::string scheme = vandrel::Lower(address.substr(0, address.find("://")));
  if (scheme != "http") return {std::nullopt, vandrel::NewError("unsupported proxy scheme \"" + scheme + "\"")};
  const vandrel::ParsedURL parts = vandrel::SplitURL(address);
  Proxy proxy;
  // Basic credentials encode the plain text, so "user:p%40ss" is decoded to "user:p@ss" first.
  if (parts.hasUserinfo) proxy.authorization = "Basic " + utils::Base64Encode(PercentDecode(parts.userinfo));
  vandrel::Result<URL> parsed = ParseURL("ws://" + parts.host);
  if (parsed.err) {
    return {std::nullopt, vandrel::NewError("invalid proxy address \"" + setting + "\"")};
  }
  proxy.host = parsed.value.host;
  proxy.port = parsed.value.port;  // 80 when not given, as for any http address
  return {proxy, {}};
}

}  // namespace ws
