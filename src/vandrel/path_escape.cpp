/*
 * Percent-encodes text byte by byte, so multi-byte UTF-8 characters become several escapes.
 */
#include "vandrel/path_escape.hpp"

namespace vandrel {

std::string PathEscape(std::string_view segment) {
  static constexpr std::string_view kKept = "-_.~$&+:=@";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(segment.size());
  // Unsigned bytes keep the table index within 0 to 15; "/" is 0x2F and gives "%2F".
  for (unsigned char c : segment) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace vandrel
