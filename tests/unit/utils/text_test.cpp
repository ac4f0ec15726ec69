#include "utils/text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, WrapString) {
  struct Case {
    std::string input;
    int limit;
    std::string expected;
  } cases[] = {
      {"a b c", 3, "a b\nc"},
      {"abcdef", 3, "abcdef"},
      {"aa  bb\tcc", 5, "aa bb\ncc"},
      {"short", 10, "short"},
      {"  a  ", 5, "  a  "},           // at most `limit` bytes: unchanged
      {"      ", 3, "      "},         // only white space: unchanged
      {"  lead and trail  ", 9, "lead and\ntrail"},
      {"one\ntwo three", 20, "one\ntwo three"},  // at most limit: unchanged
      {"one\ntwo three four five", 9, "one two\nthree\nfour five"},
      {"abcdefgh ij", 4, "abcdefgh\nij"},
  };
  for (const Case& c : cases) EXPECT_EQ(utils::WrapString(c.input, c.limit), c.expected) << c.input;
}

TEST(TextTest, IsPrintable) {
  struct Case {
    std::string text;
    bool printable;
  } cases[] = {
      {"", true},
      {"héllo\t\n", true},
      {"\u0085", true},        // a Latin-1 control
      {"\xff", true},          // an invalid byte reads as U+FFFD, a symbol
      {"日本 🚀 e\u0301", true},
      {"\u3000", true},        // ideographic space: a space separator
      {"a\u200bb", false},     // zero-width space: a format character
      {"\u00ad", false},       // soft hyphen: format
      {"\ue000", false},       // private use
      {"\u2028", false},       // line separator
      {"\U000E0001", false},   // language tag: format
      {"\U0003FFFD", false},   // unassigned
  };
  for (const Case& c : cases) EXPECT_EQ(utils::IsPrintable(c.text), c.printable) << c.text;
}

}  // namespace
