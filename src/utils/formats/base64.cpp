#include "utils/formats/base64.hpp"

#include <openssl/evp.h>

#include <optional>
#include <vector>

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

// Decodes `text`; on failure `bad` is the offending position in `text`.
std::string Decode(std::string_view text, std::optional<std::size_t>& bad) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    unsigned v = 0;
    int digits = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      if (i >= text.size()) {
        bad = at;
        return "";
      }
      int d = Digit(text[i]);
      if (d >= 0 && digits == static_cast<int>(i - at)) {
        v = (v << 6) | static_cast<unsigned>(d);
        ++digits;
        continue;
      }
      // Padding only in the last group, after at least two digits, and to its end.
      if (text[i] != '=' || digits < 2 || at + 4 != text.size()) {
        bad = i;
        return "";
      }
    }
    // Bits past the last whole byte are dropped, whatever they hold, so "/x==" reads as "/w==".
    v <<= 6 * (4 - digits);
    bytes += static_cast<char>((v >> 16) & 0xFF);
    if (digits > 2) bytes += static_cast<char>((v >> 8) & 0xFF);
    if (digits > 3) bytes += static_cast<char>(v & 0xFF);
  }
  return bytes;
}

}  // namespace

vandrel::Result<std::string> Base64Decode(std::string_view text) {
  std::optional<std::size_t> bad;
  std::string bytes = Decode(text, bad);
  if (bad) return {"", Illegal(*bad)};
  return {std::move(bytes), vandrel::Error()};
}

vandrel::Result<std::string> Base64DecodeSkippingLineBreaks(std::string_view text) {
  std::string kept;
  std::vector<std::size_t> from;  // the position in `text` of each kept character
  kept.reserve(text.size());
  from.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') continue;
    kept += text[i];
    from.push_back(i);
  }
  std::optional<std::size_t> bad;
  std::string bytes = Decode(kept, bad);
  if (bad) return {"", Illegal(from[*bad])};
  return {std::move(bytes), vandrel::Error()};
}

std::string Base64Encode(std::string_view raw) {
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace utils
