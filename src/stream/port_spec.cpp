/*
 * Splits a port specification at its colons and parses each port as a signed int. The number of
 * parts decides what each one means; the first failure is kept, and any failure resets the whole
 * spec to its defaults. Port ranges are not checked here: "-5" and "70000" parse as they are, and
 * createDeviceListener refuses such a local port.
 */
#include "base/result.hpp"
#include "stream/port_spec.hpp"

#include <charconv>
#include <vector>

namespace stream {

namespace {

// A decimal integer with an optional sign, as ports are written.
vandrel::Result<int> ParseInt(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes "-" but not "+", so a leading "+" is skipped by hand; the last test below
  // then refuses "+-5".
  if (begin != end && *begin == '+') ++begin;
  int value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (begin == end || ptr != end || (begin != text.data() && *begin == '-')) {
    return {0, vandrel::NewError("parsing \"" + text + "\": invalid syntax")};
  }
  // An overflowing number still has all its digits consumed, so it passes the syntax test and is
  // told apart here.
  if (ec == std::errc::result_out_of_range) return {0, vandrel::NewError("parsing \"" + text + "\": value out of range")};
  return {value, {}};
}

}  // namespace

PortSpecResult ParsePortSpec(const std::optional<std::string>& text) {
  PortSpecResult result;
  if (!text) return result;
  std::vector<std::string> parts;
  // Empty parts are kept: "8080:" gives "8080" and "", and the empty one fails as invalid syntax.
  for (size_t pos = 0;;) {
    const size_t colon = text->find(':', pos);
    parts.push_back(text->substr(pos, colon == std::string::npos ? std::string::npos : colon - pos));
    if (colon == std::string::npos) break;
    pos = colon + 1;
  }
  auto parse = [&](const std::string& part, const char* failure, int& into) {
    vandrel::Result<int> n = ParseInt(part);
    if (n.err && !result.err) {
      result.err = n.err;
      result.failure = failure;
    }
    into = n.value;
  };
  // A lone number is the component's port: "80" leaves localPort at 0.
  if (parts.size() == 1) {
    parse(parts[0], "Failed to remote parse port", result.spec.remotePort);
  } else if (parts.size() == 2) {
    parse(parts[0], "Failed to parse local port", result.spec.localPort);
    parse(parts[1], "Failed to parse remote port", result.spec.remotePort);
  } else if (parts.size() == 3) {
    result.spec.address = parts[0];
    parse(parts[1], "Failed to parse local port", result.spec.localPort);
    parse(parts[2], "Failed to parse remote port", result.spec.remotePort);
  } else {
    // An address with colons of its own (IPv6) cannot be told from the ports: refused, rather than
    // forwarding from a port nobody asked for.
    result.err = vandrel::NewError("parsing \"" + *text + "\": more than three parts");
    result.failure = "Failed to parse local port";
  }
  if (result.err) result.spec = PortSpec();
  return result;
}

}  // namespace stream
