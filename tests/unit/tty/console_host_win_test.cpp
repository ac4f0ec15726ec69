#include "tty/console_host_win.hpp"

#include <gtest/gtest.h>

#include <string>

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

TEST(ConsoleHostTest, OnlyAConsoleOfItsOwnCanBeTheDesktops) {
  EXPECT_FALSE(tty::AloneOnConsole(0));  // no console at all: started with pipes or detached
  EXPECT_TRUE(tty::AloneOnConsole(1));
  EXPECT_FALSE(tty::AloneOnConsole(2));  // shared with the shell it was started from
  EXPECT_FALSE(tty::AloneOnConsole(5));
}

// A desktop agent host, a service or a scheduled task leaves the program alone on a console of its
// own too: only the file manager's program gets the note.
TEST(ConsoleHostTest, OnlyTheFileManagerAsTheParentIsTheDesktop) {
  struct Case {
    const wchar_t* parent;
    bool desktop;
  } cases[] = {
      {L"explorer.exe", true},
      {L"EXPLORER.EXE", true},
      {L"C:\\Windows\\Explorer.exe", true},
      {L"", false},  // the parent has ended
      {L"Code.exe", false},
      {L"services.exe", false},
      {L"svchost.exe", false},
      {L"cmd.exe", false},
      {L"explorer.exe.bak", false},
      {L"myexplorer.exe", false},
      {L"C:\\explorer.exe\\host.exe", false},
  };
  for (const Case& c : cases) EXPECT_EQ(tty::IsFileManager(c.parent), c.desktop) << c.parent;
}

// The probe runs to its end with its output captured; what the system's cmd makes of it (Wine's
// prints CMD and succeeds) decides which of the three names it is.
TEST(ConsoleHostTest, TheProbeRunsToItsEnd) {
  const std::string shell = tty::DetermineShell();
  EXPECT_TRUE(shell == "cmd" || shell == "powershell" || shell == "unknown") << shell;
}

// The variable that makes this program, started by the probe below in place of cmd.exe, the
// stand-in that checks how it was started.
constexpr wchar_t kStandInVariable[] = L"VANDREL_TEST_CMD_STAND_IN";

// Runs only as the stand-in: started with the probe's command line, on a console of its own
// without a window (CREATE_NO_WINDOW: a program without a console would otherwise show one for
// cmd, and one with a console would share it), reading from NUL, whose input ends at once.
TEST(ShellProbeStandIn, IsStartedWithoutAWindowAndWithoutInput) {
  if (GetEnvironmentVariableW(kStandInVariable, nullptr, 0) == 0) GTEST_SKIP() << "started by the probe only";
  EXPECT_STREQ(GetCommandLineW(), L"cmd /C \"(dir 2>&1 *`|echo CMD);&<# rem #>echo PowerShell\"");
  DWORD processes[2];
  EXPECT_EQ(GetConsoleProcessList(processes, 2), 1u) << "a console of its own";
  EXPECT_EQ(GetConsoleWindow(), nullptr) << "without a window";
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  EXPECT_EQ(GetFileType(input), static_cast<DWORD>(FILE_TYPE_CHAR));
  EXPECT_EQ(GetConsoleMode(input, &mode), 0) << "not the console";
  char byte = 0;
  DWORD got = 1;
  EXPECT_NE(ReadFile(input, &byte, 1, &got, nullptr), 0);
  EXPECT_EQ(got, 0u) << "its input ends at once";
}

// This program itself stands in for cmd.exe, its one test chosen by GoogleTest's variable, since
// the probe's command line leaves no room for a flag; it passes only where it ran.
TEST(ConsoleHostTest, TheProbeStartsCmdWithoutAWindowAndReadingNul) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  ASSERT_NE(SetEnvironmentVariableW(kStandInVariable, L"1"), 0);
  ASSERT_NE(SetEnvironmentVariableW(L"GTEST_FILTER", L"ShellProbeStandIn.*"), 0);
  std::string output;
  const bool succeeded = tty::RunShellProbe(self, output);
  SetEnvironmentVariableW(kStandInVariable, nullptr);
  SetEnvironmentVariableW(L"GTEST_FILTER", nullptr);
  EXPECT_TRUE(succeeded) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
  EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
}

}  // namespace
