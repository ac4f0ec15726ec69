#pragma once
// Addresses split into their parts exactly as written, so that nothing is normalised on the way
// to the wire and an origin can be compared as the user gave it. The one splitter of addresses:
// the stream addresses (ws/url.hpp) apply their own rules to its parts.

#include <string>

#include "base/error.hpp"
#include "base/result.hpp"

namespace vandrel {

struct ParsedURL {
  std::string scheme, userinfo, host, path, query, fragment;  // host: with its port, as written
  bool hasAuthority = false;
  bool hasUserinfo = false;  // an "@" in the authority, also with nothing before it
  bool hasQuery = false;     // a "?", also with nothing after it; String() leaves an empty query out
  bool hasFragment = false;

  std::string String() const;
  // The host without its port and without the brackets of an IPv6 literal.
  std::string Hostname() const;
};

// The parts of an absolute or relative address, without any check: the fragment from the first
// "#", the query from the first "?" before it, a scheme where the text before the first ":" is
// one, and the authority after "//" up to the next "/".
ParsedURL SplitURL(const std::string& raw);

// SplitURL, failing on control characters, a missing scheme before ":" and a port that is not a
// number.
Result<ParsedURL> ParseURL(const std::string& raw);

}  // namespace vandrel
