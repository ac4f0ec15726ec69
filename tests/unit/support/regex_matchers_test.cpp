#include "support/regex_matchers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The meaning the tests were written against: GoogleTest's POSIX extended expressions.
TEST(RegexMatchers, MeanWhatGoogleTestsPosixOnesMean) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;   // the whole text
    bool contains;  // some part of it
  } cases[] = {
      {"a.*b", "a\nline\nb", true, true},         // "." crosses line ends
      {"[0-9]+ (gcc|clang)", "12 clang", true, true},
      {"[^\n]+\n", "one\ntwo\n", false, true},
      {"^two$", "one\ntwo\n", false, false},      // "^" and "$" only at the ends of the text
      {"two\n$", "one\ntwo\n", false, true},
      {"b", "abc", false, true},
      {"x", "abc", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(support::MatchesRegex(c.pattern).Matches(c.text), c.matches);
    EXPECT_EQ(support::ContainsRegex(c.pattern).Matches(c.text), c.contains);
  }
}

TEST(RegexMatchers, ABrokenPatternMatchesNothingAndSaysWhy) {
  const testing::Matcher<const std::string&> broken = support::ContainsRegex("a(");
  testing::StringMatchResultListener why;
  EXPECT_FALSE(broken.MatchAndExplain("a(", &why));
  EXPECT_THAT(why.str(), testing::HasSubstr("does not compile"));
}

}  // namespace
