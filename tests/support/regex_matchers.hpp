#pragma once
// Regular-expression matchers on RE2, with the meaning of GoogleTest's own on POSIX systems
// (extended syntax, "." matching a line end too, "^" and "$" only at the ends of the text). A
// GoogleTest built for Windows has only its simple expressions: no classes, no alternation, and a
// "." that stops at a line end. Death tests take them as their expected message as well. In the
// header only: the fake platform's own program links no GoogleTest.

#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "re2/re2.h"

namespace support {

namespace regex_matchers {

class RegexMatcher : public testing::MatcherInterface<const std::string&> {
 public:
  RegexMatcher(const std::string& pattern, bool whole) : re_(pattern, Options()), whole_(whole) {}

  bool MatchAndExplain(const std::string& text, testing::MatchResultListener* listener) const override {
    if (!re_.ok()) {
      *listener << "the pattern does not compile: " << re_.error();
      return false;
    }
    return whole_ ? RE2::FullMatch(text, re_) : RE2::PartialMatch(text, re_);
  }

  void DescribeTo(std::ostream* os) const override {
    *os << (whole_ ? "matches" : "contains") << " regular expression " << testing::PrintToString(re_.pattern());
  }
  void DescribeNegationTo(std::ostream* os) const override {
    *os << "doesn't " << (whole_ ? "match" : "contain") << " regular expression "
        << testing::PrintToString(re_.pattern());
  }

 private:
  static RE2::Options Options() {
    RE2::Options options;
    options.set_dot_nl(true);
    options.set_log_errors(false);
    return options;
  }

  RE2 re_;
  bool whole_;
};

}  // namespace regex_matchers

// The whole text matches `pattern`.
inline testing::Matcher<const std::string&> MatchesRegex(const std::string& pattern) {
  return testing::MakeMatcher(new regex_matchers::RegexMatcher(pattern, true));
}

// Some part of the text matches `pattern`.
inline testing::Matcher<const std::string&> ContainsRegex(const std::string& pattern) {
  return testing::MakeMatcher(new regex_matchers::RegexMatcher(pattern, false));
}

}  // namespace support
