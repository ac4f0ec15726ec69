#include "message/visible.hpp"

#include <gtest/gtest.h>

#include "message/output.hpp"
#include "message/table.hpp"
#include "support/capture_output.hpp"

namespace {

TEST(Visible, ControlsBecomeEscapes) {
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
    EXPECT_EQ(message::NeedsEscapes(c.text), c.shown != c.text) << c.shown;
  }
}

TEST(Visible, TablesEscapeCellsUnlessTheCallerStylesThem) {
  message::SetColor(false);
  message::SetMessagesToStderr(false);
  auto render = [](bool styled) {
    testing_support::CapturedOutput capture;
    message::tableBuilder table = message::NewTableBuilder();
    // Only the last cell needs an escape: the others are shown as they are either way.
    table.WithHeader({"h"}).WithContent({{"ok"}, {"a\x1b[1mb"}});
    if (styled) table.WithStyledCells();
    table.Print();
    return capture.Out();
  };
  EXPECT_EQ(render(false),
            "┌───────────┐\n"
            "| h         |\n"
            "| ───────── |\n"
            "| ok        |\n"
            "| a\\x1b[1mb |\n"
            "└───────────┘\n");
  EXPECT_NE(render(true).find("a\x1b[1mb"), std::string::npos);
}

}  // namespace
