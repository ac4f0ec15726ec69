/*
 * Checks which characters message::Visible turns into readable escapes and which it lets through,
 * first in its default form and then with colour sequences kept or dropped. The tables pair an
 * input with the exact text expected.
 */
#include "message/visible.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Visible, ControlsBecomeEscapes) {
  // A hex escape in a literal takes in every hex digit that follows, hence the split before 2J;
  // the length 5 keeps the NUL inside the string.
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"plain text, caf\xc3\xa9", "plain text, caf\xc3\xa9"},
      {"tab\tand\nbreak", "tab\tand\nbreak"},
      {"crlf\r\nkept", "crlf\r\nkept"},
      {"lone\rcr", "lone\\x0dcr"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
      {"c1\xc2\x9b" "2J \xc2\x85", "c1\\u009b2J \\u0085"},
      {"nbsp\xc2\xa0 kept", "nbsp\xc2\xa0 kept"},
      {"cut\xc2", "cut\xc2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message::Visible(c.text), c.shown) << c.shown;
    // NeedsEscapes must be true exactly when Visible changes the text.
    EXPECT_EQ(message::NeedsEscapes(c.text), c.shown != c.text) << c.shown;
  }
}

// Text whose colours are its own (a log line) keeps or drops its colour sequences; every other
// control, other escape sequences included, shows as it does in a table.
TEST(Visible, ColourSequencesKeptOrDropped) {
  using message::Colors;
  // Complete sequences that end in m count as colour; one cut off before the m, or begun with the
  // byte pair C2 9B, shows as escapes in both modes.
  struct Case {
    std::string text, kept, dropped;
  } cases[] = {
      {"\x1b[31mred\x1b[0m \x1b[1;38;5;208mbold\x1b[m", "\x1b[31mred\x1b[0m \x1b[1;38;5;208mbold\x1b[m", "red bold"},
      {"\x1b]0;title\x07x", "\\x1b]0;title\\x07x", "\\x1b]0;title\\x07x"},
      {"\x1b]52;c;aGk=\x07", "\\x1b]52;c;aGk=\\x07", "\\x1b]52;c;aGk=\\x07"},
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H", "\\x1b[2J\\x1b[H"},
      {"\x1b[31", "\\x1b[31", "\\x1b[31"},
      {"\xc2\x9b" "31m", "\\u009b31m", "\\u009b31m"},
      {"\x1b[32mok\rover", "\x1b[32mok\\x0dover", "ok\\x0dover"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message::Visible(c.text, Colors::Keep), c.kept) << c.kept;
    EXPECT_EQ(message::Visible(c.text, Colors::Drop), c.dropped) << c.kept;
  }
  EXPECT_EQ(message::Visible("plain", Colors::Keep), "plain");
}

}  // namespace
