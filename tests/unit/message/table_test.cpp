#include "message/table.hpp"

#include <gtest/gtest.h>

#include "message/output.hpp"
#include "message/width.hpp"
#include "support/capture_output.hpp"

namespace {

struct TableCase {
  const char* name;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  bool separators;
  bool right;
  std::string expected;
  bool styled = false;  // the caller's own colour codes in the cells
};

std::string Render(const TableCase& c) {
  testing_support::CapturedOutput output;
  auto builder = message::NewTableBuilder();
  builder.WithHeader(c.header).WithContent(c.rows);
  if (c.separators) builder.WithRowSeperator();
  if (c.right) builder.WithRightAlignment();
  if (c.styled) builder.WithStyledCells();
  builder.Print();
  EXPECT_EQ(output.OutWrites(), 1);
  return output.Out();
}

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
    {"colour codes take no room",
     {"s"},
     {{"\x1b[32mok\x1b[0m"}},
     false,
     false,
     "┌────┐\n"
     "| s  |\n"
     "| ── |\n"
     "| \x1b[32mok\x1b[0m |\n"
     "└────┘\n",
     true},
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
    EXPECT_EQ(message::StripSGR(colored), message::StripSGR(c.expected)) << c.name;
  }
  std::string colored = Render(kCases[0]);
  EXPECT_NE(colored.find("\x1b[96mstage\x1b[0m     \x1b[90m | \x1b[0m"), std::string::npos) << colored;
  EXPECT_NE(colored.find("| \x1b[90m───"), std::string::npos);
  message::SetColor(false);
}

}  // namespace
