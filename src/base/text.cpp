/*
 * Trims, lowercases and shortens text byte by byte; both whitespace trims are TrimAny with a set
 * of their own.
 */
#include "base/text.hpp"

namespace vandrel {

std::string TrimAny(std::string_view text, std::string_view set) {
  const size_t begin = text.find_first_not_of(set);
  // Empty text, or nothing but bytes of `set`: substr would throw if called with npos.
  if (begin == std::string_view::npos) return "";
  return std::string(text.substr(begin, text.find_last_not_of(set) - begin + 1));
}

std::string TrimHTTPSpace(std::string_view text) { return TrimAny(text, " \t"); }

std::string TrimSpace(std::string_view text) { return TrimAny(text, " \t\n\v\f\r"); }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Echoed(std::string_view text) {
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size(); ++characters) {
    // Tested only while bytes remain, so text of exactly 200 characters comes back whole and a
    // 201st brings the ellipsis.
    if (characters == kEchoLimit) return std::string(text.substr(0, at)) + "\u2026";
    // Continuation bytes (10xxxxxx) belong to the character before them.
    do ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
  }
  return std::string(text);
}

}  // namespace vandrel
