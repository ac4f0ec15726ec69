#pragma once
// Addresses split into their parts exactly as written, so that nothing is normalised on the way
// to the wire and an origin can be compared as the user gave it.

#include <string>

#include "base/error.hpp"

namespace vandrel {

struct ParsedURL {
  std::string scheme, userinfo, host, path, query, fragment;  // host: with its port, as written
  bool hasAuthority = false;
  bool hasFragment = false;

  std::string String() const;
  // The host without its port and without the brackets of an IPv6 literal.
  std::string Hostname() const;
};

struct URLParseResult {
  ParsedURL url;
  Error err;
};

// Parses an absolute or relative address; fails on control characters, a missing scheme before
// ":" and a port that is not a number.
URLParseResult ParseURL(const std::string& raw);

}  // namespace vandrel
