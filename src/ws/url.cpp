/*
 * Splits a stream address into its parts and rejects what it cannot use. ParseURL takes the scheme
 * first, leaves the coarse split to SplitURL, then separates host and port itself. Authority puts
 * them together again for requests and messages.
 */
#include "ws/url.hpp"

#include <charconv>

#include "base/text.hpp"
#include "vandrel/url.hpp"

namespace ws {

namespace {

vandrel::Error Bad(const std::string& text, const std::string& why) {
  return vandrel::NewError("parse \"" + text + "\": " + why);
}

}  // namespace

std::string URL::Authority() const {
  std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return explicitPort ? name + ":" + std::to_string(port) : name;
}

vandrel::Result<URL> ParseURL(const std::string& text) {
  URL url;
  const size_t sep = text.find("://");
  if (sep == std::string::npos) return {{}, Bad(text, "missing scheme")};
  url.scheme = vandrel::Lower(text.substr(0, sep));
  if (url.scheme != "ws" && url.scheme != "wss") return {{}, Bad(text, "unsupported scheme \"" + url.scheme + "\"")};
  // The scheme is the text before the first ":", so the parts are those after "ws://".
  const vandrel::ParsedURL parts = vandrel::SplitURL(text);
  std::string rest = parts.path + (parts.hasQuery ? "?" + parts.query : "");
  // A request target must begin with "/", so a lone query "?x=1" becomes "/?x=1".
  url.target = rest.empty() || rest[0] != '/' ? "/" + rest : rest;
  if (parts.hasUserinfo) return {{}, Bad(text, "user information is not allowed")};
  // Control characters and blanks would break the request line built from this text; bytes above
  // 0x7f pass.
  for (unsigned char c : text) {
    if (c <= ' ' || c == 0x7f) return {{}, Bad(text, "invalid character in address")};
  }
  const std::string& authority = parts.host;
  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return {{}, Bad(text, "missing ']' in host")};
    url.host = authority.substr(1, close - 1);
    std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return {{}, Bad(text, "invalid port")};
      portText = after.substr(1);
      url.explicitPort = true;
    }
  } else {
    // An IPv6 literal needs brackets: a bare "::1" splits at its first colon and fails with an
    // empty host.
    const size_t colon = authority.find(':');
    url.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      portText = authority.substr(colon + 1);
      url.explicitPort = true;
    }
  }
  if (url.host.empty()) return {{}, Bad(text, "missing host")};
  if (url.explicitPort) {
    int port = 0;
    auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // std::from_chars stops at the first non-digit, so the end check rejects "80x"; the range
    // check catches "-1" and "0".
    if (portText.empty() || ec != std::errc() || ptr != portText.data() + portText.size() || port < 1 || port > 65535) {
      return {{}, Bad(text, "invalid port \"" + portText + "\"")};
    }
    url.port = port;
  } else {
    url.port = url.Secure() ? 443 : 80;
  }
  return {url, {}};
}

}  // namespace ws
