/*
 * Splits an address by cutting pieces off a shrinking remainder: fragment, scheme, query, then
 * authority and path. ParseURL runs its checks around SplitURL, which itself never fails, and
 * String() joins the parts again.
 */
#include "vandrel/url.hpp"

#include <algorithm>
#include <cctype>

namespace vandrel {

std::string ParsedURL::String() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  if (hasAuthority || !host.empty()) out += "//" + (userinfo.empty() ? "" : userinfo + "@") + host;
  out += path;
  if (!query.empty()) out += "?" + query;
  if (hasFragment) out += "#" + fragment;
  return out;
}

std::string ParsedURL::Hostname() const {
  if (!host.empty() && host[0] == '[') {
    // For "[::1]:443" the bracket closes at 4, so three characters from 1 give "::1".
    size_t close = host.find(']');
    return host.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  return host.substr(0, host.find(':'));
}

ParsedURL SplitURL(const std::string& raw) {
  ParsedURL u;
  std::string rest = raw;
  // The fragment goes first, so that a ":", "?" or "/" inside it is not taken for a delimiter.
  if (size_t hash = rest.find('#'); hash != std::string::npos) {
    u.hasFragment = true;
    u.fragment = rest.substr(hash + 1);
    rest.resize(hash);
  }
  size_t colon = rest.find(':');
  size_t schemeEnd = rest.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
  // The first character that cannot stand in a scheme must be that colon: "a/b:c" stops at the
  // slash and stays a path.
  if (colon != std::string::npos && schemeEnd == colon && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    u.scheme = rest.substr(0, colon);
    rest = rest.substr(colon + 1);
  }
  if (size_t q = rest.find('?'); q != std::string::npos) {
    u.hasQuery = true;
    u.query = rest.substr(q + 1);
    rest.resize(q);
  }
  if (rest.rfind("//", 0) == 0) {
    u.hasAuthority = true;
    size_t slash = rest.find('/', 2);
    std::string authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    u.path = slash == std::string::npos ? "" : rest.substr(slash);
    // The last "@" divides, so an earlier one stays in the userinfo.
    if (size_t at = authority.rfind('@'); at != std::string::npos) {
      u.hasUserinfo = true;
      u.userinfo = authority.substr(0, at);
      authority = authority.substr(at + 1);
    }
    u.host = authority;
  } else {
    u.path = rest;
  }
  return u;
}

Result<ParsedURL> ParseURL(const std::string& raw) {
  auto fail = [&](const std::string& why) { return Result<ParsedURL>{{}, NewError("parse \"" + raw + "\": " + why)}; };
  if (std::any_of(raw.begin(), raw.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    return fail("invalid control character in URL");
  }
  if (!raw.empty() && raw[0] == ':') return fail("missing protocol scheme");
  ParsedURL u = SplitURL(raw);
  size_t portColon = u.host.rfind(':');
  // A "]" after the last colon means the colon belongs to an IPv6 literal, as in "[::1]". An empty
  // port, as in "host:", passes.
  if (portColon != std::string::npos && u.host.find(']', portColon) == std::string::npos) {
    std::string port = u.host.substr(portColon + 1);
    if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) {
      return fail("invalid port \":" + port + "\" after host");
    }
  }
  return {u, Error()};
}

}  // namespace vandrel
