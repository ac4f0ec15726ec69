/*
 * Runs /bin/sh through the process runner and checks what the child inherits, what it returns, and
 * that a timeout cuts it short.
 */
#include "support/process_runner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace std::chrono_literals;

TEST(ProcessRunner, CleanEnvironmentInputAndStatus) {
  // Set in the test's own process to show that the child does not inherit them: ${NAME-none}
  // prints "none" only for an unset variable.
  setenv("HTTPS_PROXY", "http://127.0.0.1:9", 1);
  setenv("VANDREL_ACCESS_KEY", "leaked:secret", 1);
  support::RunOptions options;
  options.args = {"-c", "echo \"$HOME|$NO_COLOR|${HTTPS_PROXY-none}|${VANDREL_ACCESS_KEY-none}|$EXTRA\"; cat; echo e >&2; exit 3"};
  options.env = {{"EXTRA", "x"}};
  options.input = "typed\n";
  auto result = support::RunProcess("/bin/sh", options);
  unsetenv("HTTPS_PROXY");
  unsetenv("VANDREL_ACCESS_KEY");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_FALSE(result.timedOut);
  EXPECT_THAT(result.out, testing::HasSubstr("/vandrel-test-"));
  EXPECT_THAT(result.out, testing::EndsWith("|1|none|none|x\ntyped\n"));
  EXPECT_EQ(result.err, "e\n");
}

TEST(ProcessRunner, GivenHomeAndBoundedWait) {
  support::TempDir home;
  support::RunOptions options;
  // exec replaces the shell with sleep, so no separate child is left holding the output pipe when
  // the process is ended.
  options.args = {"-c", "echo \"$HOME\"; exec sleep 30"};
  options.home = home.Path();
  options.timeout = 300ms;
  auto started = std::chrono::steady_clock::now();
  auto result = support::RunProcess("/bin/sh", options);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_EQ(result.out, home.Path() + "\n");
  // Well under the 30 seconds of sleep, yet far above the 300ms timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

}  // namespace
