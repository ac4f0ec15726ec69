#include "message/width.hpp"

#include <cstdint>
#include <cstring>

namespace message {

namespace {

// Whether all eight bytes at `at` are printable ASCII. A byte below 0x20 borrows into its high bit
// when 0x20 is taken away; a byte above 0x7e gets its high bit set when 0x01 is added, or has it
// already.
bool PrintableWord(const char* at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  const std::uint64_t below = (word - 0x20 * kOnes) & ~word;
  const std::uint64_t above = (word + kOnes) | word;
  return ((below | above) & kHighs) == 0;
}

}  // namespace

std::size_t SGRLength(std::string_view text, std::size_t pos) {
  if (pos + 1 >= text.size() || text[pos] != '\x1b' || text[pos + 1] != '[') return 0;
  for (std::size_t i = pos + 2; i < text.size(); ++i) {
    char c = text[i];
    if (c == 'm') return i + 1 - pos;
    if (!((c >= '0' && c <= '9') || c == ';')) return 0;
  }
  return 0;
}

char32_t DecodeRune(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len;
  char32_t r;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, r = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, r = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, r = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacementRune;
  }
  if (pos + len > text.size()) {
    ++pos;
    return kReplacementRune;
  }
  for (std::size_t i = 1; i < len; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacementRune;
    }
    r = (r << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (r < min || (r >= 0xD800 && r <= 0xDFFF) || r > 0x10FFFF) {
    ++pos;
    return kReplacementRune;
  }
  pos += len;
  return r;
}

int RuneWidth(char32_t r) {
  if (r < 0x20 || (r >= 0x7F && r < 0xA0)) return 0;
  if (r < 0x300) return 1;
  if (IsZeroWidthRune(r)) return 0;
  return IsWideRune(r) ? 2 : 1;
}

std::string StripSGR(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t n = SGRLength(text, i)) {
      i += n;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::size_t PrintableAsciiPrefix(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (!PrintableWord(text.data() + i)) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) - 0x20u < 0x5Fu) ++i;
  return i;
}

int DisplayWidth(std::string_view text) {
  // Printable ASCII, which most text is, takes one cell a byte.
  std::size_t i = PrintableAsciiPrefix(text);
  int width = static_cast<int>(i);
  while (i < text.size()) {
    if (std::size_t n = SGRLength(text, i)) {
      i += n;
      continue;
    }
    width += RuneWidth(DecodeRune(text, i));
  }
  return width;
}

}  // namespace message
