#include "tty/console_host_win.hpp"

#include <gtest/gtest.h>

#include "tty/console_host.hpp"

namespace {

TEST(ConsoleHostTest, TheProbesOutputNamesTheShell) {
  struct Case {
    bool succeeded;
    const char* output;
    const char* shell;
  } cases[] = {
      {true, "CMD\r\n", "cmd"},
      {true, "The system cannot find the file specified.\r\nCMD\r\n", "cmd"},
      {true, "PowerShell\r\n", "powershell"},
      {true, "", "powershell"},
      // The test is for the word in capitals, as cmd echoes it.
      {true, "cmd\r\n", "powershell"},
      {false, "CMD\r\n", "unknown"},
      {false, "", "unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(tty::ShellOfProbe(c.succeeded, c.output), c.shell) << c.output;
}

TEST(ConsoleHostTest, OnlyAConsoleOfItsOwnMeansTheDesktopStartedIt) {
  EXPECT_FALSE(tty::AloneOnConsole(0));  // no console at all: started with pipes or detached
  EXPECT_TRUE(tty::AloneOnConsole(1));
  EXPECT_FALSE(tty::AloneOnConsole(2));  // shared with the shell it was started from
  EXPECT_FALSE(tty::AloneOnConsole(5));
}

// The probe runs to its end with its output captured; what the system's cmd makes of it (Wine's
// prints CMD and succeeds) decides which of the three names it is.
TEST(ConsoleHostTest, TheProbeRunsToItsEnd) {
  const std::string shell = tty::DetermineShell();
  EXPECT_TRUE(shell == "cmd" || shell == "powershell" || shell == "unknown") << shell;
}

}  // namespace
