/*
 * Runs /bin/sh as a child process, once over pipes and once on a terminal, and checks its streams
 * and exit status.
 */
#include "support/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include "support/temp_dir.hpp"

namespace {

TEST(ChildProcess, PipesCarryInputAndOutput) {
  support::TempDir home;
  support::ChildProcess child("/bin/sh", {{"-c", "cat; echo end >&2"}, {}, home.Path()});
  child.Write("hi");
  // cat reads until its input ends, so without this the wait would not finish.
  child.CloseInput();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Out(), "hi");
  EXPECT_EQ(child.Err(), "end\n");
}

TEST(ChildProcess, TerminalHasItsSizeAndEchoes) {
  support::TempDir home;
  support::ChildProcess child("/bin/sh", {{"-c", "stty size; cat"}, {}, home.Path(), true, 100, 40});
  // stty prints rows before columns, so width 100 and height 40 read "40 100".
  EXPECT_TRUE(child.WaitForOutput("40 100"));
  child.Write("typed\n");
  EXPECT_TRUE(child.WaitForOutput("typed"));
  EXPECT_NE(child.TerminalMode().c_lflag & ECHO, 0u);
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), -1);
}

}  // namespace
