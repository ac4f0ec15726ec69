/*
 * Builds a quoted text in one pass over the bytes. ASCII is handled byte by byte; anything from
 * 0x80 up goes through DecodeUtf8, and its length decides whether one byte is escaped or a whole
 * character is copied or escaped. Each path moves the index forward, so the loop ends on malformed
 * input too.
 */
#include "operations/quote.hpp"

#include <cstdio>

namespace operations {

namespace {

// The length of the valid UTF-8 sequence at `pos` and its character, or 0 for an invalid byte.
std::size_t DecodeUtf8(std::string_view s, std::size_t pos, char32_t& out) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b = byte(pos);
  std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (b >= 0xF8 || len == 0 || pos + len > s.size()) return 0;
  // Keeps the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F is 3, and the loop makes (3 << 6) |
  // 0x29 = 0xE9.
  char32_t r = b & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    r = (r << 6) | (byte(pos + i) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past Unicode's end; C0 80 decodes to 0, below
  // the 0x80 minimum for two bytes.
  if (r < kMin[len] || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return 0;
  out = r;
  return len;
}

// Controls, separators other than the blank, and format characters that show nothing.
bool Invisible(char32_t r) {
  return (r >= 0x80 && r <= 0x9F) || r == 0xA0 || r == 0xAD || r == 0x1680 || (r >= 0x2000 && r <= 0x200F) ||
         (r >= 0x2028 && r <= 0x202F) || (r >= 0x205F && r <= 0x2064) || r == 0x3000 || r == 0xFEFF;
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
  char buf[16];
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      // Advanced before the switch, since its cases continue the outer loop directly.
      ++i;
      switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\a': out += "\\a"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case '\v': out += "\\v"; continue;
      }
      if (c < 0x20 || c == 0x7F) {
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
      continue;
    }
    char32_t r = 0;
    std::size_t len = DecodeUtf8(text, i, r);
    if (len == 0) {
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
      // Only one byte is skipped, so a valid character right after a broken one is still decoded.
      ++i;
    } else if (Invisible(r)) {
      // Four digits are enough, as the highest character Invisible accepts is 0xFEFF.
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(r));
      out += buf;
      i += len;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out + "\"";
}

}  // namespace operations
