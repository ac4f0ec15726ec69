#include "message/width.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WidthTest, DisplayWidth) {
  struct Case {
    const char* text;
    int width;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"日本語", 6},                    // CJK wide
      {"ＡＢ", 4},                      // fullwidth forms
      {"🚀", 2},                        // emoji
      {"e\xcc\x81", 1},                 // e + combining acute
      {"\xe2\x80\x8b", 0},              // zero-width space
      {"\x1b[30;46m INFO \x1b[0m", 6},  // colour codes take no room
      {"\xff", 1},                      // an invalid byte shows as one replacement character
      {"\x1b[", 1},                     // a cut-off sequence is not colour: only "[" shows
  };
  for (const Case& c : cases) EXPECT_EQ(message::DisplayWidth(c.text), c.width) << c.text;
}

// The run is read eight bytes at a time: every byte value at every place of texts shorter and
// longer than a word must end it exactly where a byte-by-byte reading does.
TEST(WidthTest, PrintableAsciiPrefixEndsAtTheFirstOtherByte) {
  auto slow = [](const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x7e) ++i;
    return i;
  };
  for (std::size_t length : {1u, 7u, 8u, 9u, 17u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(length, 'a');
        text[at] = static_cast<char>(byte);
        ASSERT_EQ(message::PrintableAsciiPrefix(text), slow(text)) << "length " << length << ", byte " << byte << " at " << at;
      }
    }
  }
  EXPECT_EQ(message::PrintableAsciiPrefix(""), 0u);
}

TEST(WidthTest, DecodeRune) {
  struct Case {
    const char* text;
    char32_t rune;
    std::size_t length;
  } cases[] = {
      {"a", U'a', 1},
      {"é", U'é', 2},
      {"日", U'日', 3},
      {"🚀", U'🚀', 4},
      {"\xc0\xaf", message::kReplacementRune, 1},      // overlong
      {"\xed\xa0\x80", message::kReplacementRune, 1},  // surrogate
      {"\xe6\x97", message::kReplacementRune, 1},      // cut short
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(message::DecodeRune(c.text, pos), c.rune) << c.text;
    EXPECT_EQ(pos, c.length) << c.text;
  }
}

}  // namespace
