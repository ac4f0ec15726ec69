#include "message/visible.hpp"

#include <cstdio>

#include "message/width.hpp"

namespace message {

namespace {

bool IsC0OrDel(unsigned char byte, std::string_view rest) {
  if (byte == '\t' || byte == '\n') return false;
  if (byte == '\r') return rest.empty() || rest.front() != '\n';
  return byte < 0x20 || byte == 0x7f;
}

// C1 controls are U+0080 to U+009F, two bytes in UTF-8.
bool IsC1(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9f;
}

}  // namespace

bool NeedsEscapes(std::string_view text) {
  for (std::size_t i = PrintableAsciiPrefix(text); i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    // Printable ASCII and UTF-8 lead bytes other than C1's are the common case.
    if (byte >= 0x20 && byte != 0x7f && byte != 0xc2) continue;
    if (IsC0OrDel(byte, text.substr(i + 1)) || IsC1(text, i)) return true;
  }
  return false;
}

void AppendVisible(std::string& out, std::string_view text, Colors colors) {
  if (!NeedsEscapes(text)) {
    out += text;
    return;
  }
  char escape[8];
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (std::size_t sgr = colors == Colors::Escape ? 0 : SGRLength(text, i)) {
      if (colors == Colors::Keep) out += text.substr(i, sgr);
      i += sgr - 1;
    } else if (IsC0OrDel(byte, text.substr(i + 1))) {
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else if (IsC1(text, i)) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
      out += escape;
      ++i;
    } else {
      out += text[i];
    }
  }
}

std::string Visible(std::string_view text, Colors colors) {
  std::string out;
  out.reserve(text.size());
  AppendVisible(out, text, colors);
  return out;
}

int VisibleWidth(std::string_view text) {
  // Escaped text holds no escape byte, so no colour sequence is left for DisplayWidth to skip.
  return NeedsEscapes(text) ? DisplayWidth(Visible(text)) : DisplayWidth(text);
}

}  // namespace message
