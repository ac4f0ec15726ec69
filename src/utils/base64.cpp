/*
 * Decodes padded base64, four characters at a time, into one to three bytes per group. The first
 * bad position ends the work with an error and no bytes.
 */
#include "utils/base64.hpp"

namespace utils {

namespace {

int Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

vandrel::Error Illegal(std::size_t at) {
  return vandrel::NewError("illegal base64 data at input byte " + std::to_string(at));
}

}  // namespace

Base64Result Base64Decode(std::string_view text) {
  Base64Result out;
  out.bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    unsigned v = 0;
    int digits = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      // A short last group is reported at its start: "QUJDRA" fails at byte 4.
      if (i >= text.size()) return {"", Illegal(at)};
      int d = Digit(text[i]);
      // The two counts agree only until the first "=", so a digit after padding is refused below:
      // "QQ=A" fails at byte 3.
      if (d >= 0 && digits == static_cast<int>(i - at)) {
        v = (v << 6) | static_cast<unsigned>(d);
        ++digits;
        continue;
      }
      // Padding only in the last group, after at least two digits, and to its end.
      if (text[i] != '=' || digits < 2 || at + 4 != text.size()) return {"", Illegal(i)};
    }
    // Moves a padded group up to the full 24 bits: "QQ==" gives 0x410, shifted by 12 to 0x410000,
    // whose top byte is "A".
    v <<= 6 * (4 - digits);
    out.bytes += static_cast<char>((v >> 16) & 0xFF);
    if (digits > 2) out.bytes += static_cast<char>((v >> 8) & 0xFF);
    if (digits > 3) out.bytes += static_cast<char>(v & 0xFF);
  }
  return out;
}

}  // namespace utils
