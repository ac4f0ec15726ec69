/*
 * Checks and repairs UTF-8. Utf8SequenceLength judges one position, and ReplaceInvalidUtf8 walks
 * the text with it; whole-text validation is left to simdjson.
 */
#include "vandrel/utf8.hpp"

#include <simdjson.h>

namespace vandrel {

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  // Past the end this reads 0, which is no continuation byte, so a sequence cut short fails
  // without a bounds check of its own.
  auto at = [&](std::size_t k) -> unsigned { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0; };
  auto cont = [&](std::size_t k) { return (at(k) & 0xC0) == 0x80; };
  unsigned b = at(i);
  if (i < s.size() && b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    // The second byte's range shuts out overlong forms after E0 and surrogates after ED.
    unsigned lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    return at(i + 1) >= lo && at(i + 1) <= hi && cont(i + 2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    unsigned lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    return at(i + 1) >= lo && at(i + 1) <= hi && cont(i + 2) && cont(i + 3) ? 4 : 0;
  }
  return 0;
}

bool IsValidUtf8(std::string_view text) { return simdjson::validate_utf8(text.data(), text.size()); }

std::string ReplaceInvalidUtf8(std::string_view text, std::size_t spare) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + spare);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8SequenceLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped: E2 82 41 gives two U+FFFD and then "A".
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  out.reserve(out.size() + spare);
  return out;
}

}  // namespace vandrel
