// Text that is not UTF-8 read by the platform's rule: each byte that begins no valid sequence
// becomes U+FFFD, the rest stays as it was.

#include <gtest/gtest.h>

#include "vandrel/utf8.hpp"

namespace {

TEST(Utf8Test, EachBadByteBecomesOneReplacementCharacter) {
  struct Case {
    std::string text;
    std::string want;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"é€😀", "é€😀"},
      {"caf\xE9", "caf" + r},                   // Latin-1
      {"a\x80z", "a" + r + "z"},                // a lone continuation byte
      {"\xE2\x82", r + r},                      // a sequence cut short
      {"\xE2\x82" "a", r + r + "a"},
      {"\xED\xA0\x80", r + r + r},              // a surrogate
      {"\xC0\xAF", r + r},                      // an overlong form
      {"\xF4\x90\x80\x80", r + r + r + r},      // beyond U+10FFFF
      {"\xFF\xFE", r + r},
      {"ok\xF0\x9F\x98\x80\xF0\x9F", "ok😀" + r + r},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vandrel::IsValidUtf8(c.text), c.text == c.want) << c.text;
    std::string repaired = vandrel::ReplaceInvalidUtf8(c.text, 64);
    EXPECT_EQ(repaired, c.want) << c.text;
    EXPECT_TRUE(vandrel::IsValidUtf8(repaired)) << c.text;
    EXPECT_GE(repaired.capacity() - repaired.size(), 64u) << "the fast reader's padding";
  }
}

}  // namespace
