#pragma once
// Death tests run their statement in a child; the child's printers write to standard error,
// where the test can read them.

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// `text` as an extended regular expression that matches exactly it, from start to end.
inline std::string Exactly(const std::string& text) {
  std::string out = "^";
  for (char c : text) {
    if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out + "$";
}

class DeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

}  // namespace testing_support
