#include "utils/base64.hpp"

namespace utils {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

Decoded illegalAt(size_t offset) {
  return {{}, vandrel::NewError("illegal base64 data at input byte " + std::to_string(offset))};
}

}  // namespace

Decoded DecodeBase64(std::string_view text) {
  std::string out;
  // Each group of four characters is three bytes; "=" may end the last group only.
  for (size_t group = 0; group < text.size(); group += 4) {
    unsigned value = 0;
    size_t digits = 0;
    for (size_t i = group; i < group + 4; ++i) {
      if (i >= text.size()) return illegalAt(text.size());
      char c = text[i];
      if (c == '=') {
        // At most two, at the end of the text, after at least two digits.
        if (digits < 2 || group + 4 != text.size()) return illegalAt(i);
        for (size_t j = i; j < group + 4; ++j) {
          if (text[j] != '=') return illegalAt(j);
        }
        break;
      }
      size_t d = kAlphabet.find(c);
      if (d == std::string_view::npos) return illegalAt(i);
      value = (value << 6) | static_cast<unsigned>(d);
      ++digits;
    }
    value <<= 6 * (4 - digits);
    size_t bytes = digits - 1;
    // Bits left over past the last byte must be zero, so each text has one reading.
    if (bytes < 3 && (value & ((1u << (8 * (3 - bytes))) - 1)) != 0) return illegalAt(group + digits - 1);
    for (size_t b = 0; b < bytes; ++b) out += static_cast<char>((value >> (16 - 8 * b)) & 0xFF);
  }
  return {std::move(out), {}};
}

}  // namespace utils
