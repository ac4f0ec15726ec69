/*
 * Draws tables from a list of cases and compares the capture with golden text, first without
 * colour, then with the colour sequences stripped, so that one set of goldens holds for both.
 * Render is the path a table takes: it captures, builds, prints and hands back the bytes. Colour
 * and the output stream are process-wide, so they are set before rendering, and colour is turned
 * off again afterwards.
 */
#include "message/table.hpp"

#include <gtest/gtest.h>

#include "message/output.hpp"
#include "message/width.hpp"
#include "support/capture_output.hpp"

namespace {

using message::Cell;

// One table to draw; separators and right switch the builder's options on, and name labels a
// failure.
struct TableCase {
  const char* name;
  std::vector<Cell> header;
  std::vector<std::vector<Cell>> rows;
  bool separators;
  bool right;
  std::string expected;  // with colour off
};

std::string Render(const TableCase& c) {
  // The capture has to exist before Print, and the whole table must arrive in one write.
  testing_support::CapturedOutput output;
  auto builder = message::NewTableBuilder();
  builder.WithHeader(c.header).WithContent(c.rows);
  if (c.separators) builder.WithRowSeperator();
  if (c.right) builder.WithRightAlignment();
  builder.Print();
  EXPECT_EQ(output.OutWrites(), 1);
  return output.Out();
}

// A column is as wide as its widest cell, columns are joined by three characters, and a blank
// stands at either side. In the first case 10 + 4 + 7 plus two joins of 3 is 27, and 29 with the
// blanks, the length of the top line. Width is counted in terminal columns: 日本 fills the 4 of
// "name", and an escape byte shown as \x1b takes 4 as well.
const std::vector<TableCase> kCases = {
    {"plain",
     {"stage", "type", "status"},
     {{"dev", "dev", "running"}, {"production", "prod", "pending"}},
     false,
     false,
     "┌─────────────────────────────┐\n"
     "| stage      | type | status  |\n"
     "| ─────────────────────────── |\n"
     "| dev        | dev  | running |\n"
     "| production | prod | pending |\n"
     "└─────────────────────────────┘\n"},
    {"separators and right alignment",
     {"name", "n"},
     {{"a", "1"}, {"bb", "22"}, {"c", "333"}},
     true,
     true,
     "┌────────────┐\n"
     "| name |   n |\n"
     "| ────────── |\n"
     "|    a |   1 |\n"
     "| ────────── |\n"
     "|   bb |  22 |\n"
     "| ────────── |\n"
     "|    c | 333 |\n"
     "└────────────┘\n"},
    {"separators with one row draw none",
     {"h"},
     {{"v"}},
     true,
     false,
     "┌───┐\n"
     "| h |\n"
     "| ─ |\n"
     "| v |\n"
     "└───┘\n"},
    {"multi-line cell",
     {"a", "b"},
     {{"x\nyy", "z"}},
     false,
     false,
     "┌────────┐\n"
     "| a  | b |\n"
     "| ────── |\n"
     "| x  | z |\n"
     "| yy |   |\n"
     "└────────┘\n"},
    {"a colour takes no room",
     {"s"},
     {{Cell("ok", "32")}, {"x (" + Cell("ready", "32") + ")"}},
     false,
     false,
     "┌───────────┐\n"
     "| s         |\n"
     "| ───────── |\n"
     "| ok        |\n"
     "| x (ready) |\n"
     "└───────────┘\n"},
    {"control characters in the text show as escapes, coloured or not",
     {"h"},
     {{"a\x1b[31mb"}, {Cell("\x1b]0;t\x07", "32")}, {"\xc2\x9b" "2J"}},
     false,
     false,
     "┌──────────────┐\n"
     "| h            |\n"
     "| ──────────── |\n"
     "| a\\x1b[31mb   |\n"
     "| \\x1b]0;t\\x07 |\n"
     "| \\u009b2J     |\n"
     "└──────────────┘\n"},
    {"a carriage return before a line break is part of it; any other shows",
     {"h"},
     {{"ab\r\ncd\r"}},
     false,
     false,
     "┌────────┐\n"
     "| h      |\n"
     "| ────── |\n"
     "| ab     |\n"
     "| cd\\x0d |\n"
     "└────────┘\n"},
    {"wide and combining characters",
     {"name", "x"},
     {{"日本", "1"}, {"e\xcc\x81", "🚀"}},
     false,
     false,
     "┌───────────┐\n"
     "| name | x  |\n"
     "| ───────── |\n"
     "| 日本 | 1  |\n"
     "| e\xcc\x81    | 🚀 |\n"
     "└───────────┘\n"},
    {"short rows padded to the widest line",
     {"one"},
     {{"a", "bbbb"}},
     false,
     false,
     "┌────────────┐\n"
     "| one |      |\n"
     "| ────────── |\n"
     "| a   | bbbb |\n"
     "└────────────┘\n"},
};

TEST(TableTest, Goldens) {
  message::SetColor(false);
  message::SetMessagesToStderr(false);
  for (const TableCase& c : kCases) EXPECT_EQ(Render(c), c.expected) << c.name;
}

TEST(TableTest, ColourKeepsTheLayout) {
  message::SetColor(true);
  for (const TableCase& c : kCases) {
    std::string colored = Render(c);
    // Escapes that came from cell text are printable characters by now, so StripSGR leaves them in
    // place and takes out just the drawn colours.
    EXPECT_EQ(message::StripSGR(colored), message::StripSGR(c.expected)) << c.name;
  }
  std::string colored = Render(kCases[0]);
  // The five blanks that pad "stage" to 10 columns lie outside the header's colour; the separator
  // has its own.
  EXPECT_NE(colored.find("\x1b[96mstage\x1b[0m     \x1b[90m | \x1b[0m"), std::string::npos) << colored;
  EXPECT_NE(colored.find("| \x1b[90m───"), std::string::npos);
  message::SetColor(false);
}

// The colours of a cell are drawn around its escaped text, line by line, so that neither the
// padding nor a separator takes them on; a header cell's uncoloured parts take the header's.
TEST(TableTest, ColoursAreDrawnAroundTheEscapedText) {
  message::SetColor(true);
  // The header has two parts with colours of their own and a plain x; the rows have a coloured
  // cell with a line break, and a raw escape byte both outside and inside a coloured part. The
  // literal "re\x1b" "d" is split because d would be read as another hex digit.
  TableCase c{"colours",
              {Cell("HIGH", "101;30") + Cell(" id ", "1;39") + "x"},
              {{Cell("ab\ncd", "33")}, {"a\x1b[1mb (" + Cell("re\x1b" "d", "31") + ")"}},
              false,
              false,
              ""};
  const std::string out = Render(c);
  message::SetColor(false);
  EXPECT_NE(out.find("| \x1b[101;30mHIGH\x1b[0m\x1b[1;39m id \x1b[0m\x1b[96mx\x1b[0m"), std::string::npos) << out;
  // The colour is closed at the line break and opened again on the next line.
  EXPECT_NE(out.find("| \x1b[33mab\x1b[0m "), std::string::npos) << out;
  EXPECT_NE(out.find("| \x1b[33mcd\x1b[0m "), std::string::npos) << out;
  EXPECT_NE(out.find("| a\\x1b[1mb (\x1b[31mre\\x1bd\x1b[0m) |"), std::string::npos) << out;
  EXPECT_EQ(message::StripSGR(out),
            "┌─────────────────────┐\n"
            "| HIGH id x           |\n"
            "| ─────────────────── |\n"
            "| ab                  |\n"
            "| cd                  |\n"
            "| a\\x1b[1mb (re\\x1bd) |\n"
            "└─────────────────────┘\n");
}

}  // namespace
