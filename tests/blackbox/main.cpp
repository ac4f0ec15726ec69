// The black-box tests' own start: as GoogleTest's, with the program's last run shown beside a
// failure, and, when they run the Windows build under Wine (VANDREL_TEST_WINE_EXE), with the list
// below of the tests that cannot hold there, each skipped with its reason.

#include <fnmatch.h>
#include <stdlib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/process_runner.hpp"
#include "support/vandrel_runner.hpp"

namespace {

struct Marked {
  const char* tests;   // a pattern of full test names, as GoogleTest's filter writes them
  const char* reason;  // why it cannot hold for the Windows build under Wine
};

// Why a test that interrupts a server waiting on its standard input cannot hold: the interrupt
// ends the server by cancelling that read.
constexpr const char* kUncancellablePipeRead =
    "Wine 8 cannot cancel a read of a Linux pipe (CancelSynchronousIo fails with ERROR_NOT_FOUND), so an "
    "interrupt cannot end the server's read of standard input";

constexpr Marked kNotUnderWine[] = {
    {"OneProxyRule.SessionRequestAndItsStreamGoTheSameWay",
     "its interrupt comes right after a relayed exchange ended, while the relay's own tasks of that connection are "
     "still ending, and Wine's process, ended then, is at times killed by a signal or hangs: 34 of 84 runs, 14 at "
     "once; with the program pausing 300 ms before that end, none; the Linux run checks the same way through each "
     "proxy rule"},
    {"LocalConnectLoggedIn.UnauthorizedRequestIsRepeatedOnceAfterLoggingInAgain",
     "the same after a renewed login: 10 of 84 runs, 14 at once, none with the pause; the Linux run checks the "
     "repeated request"},
    {"HostilePeer.TooFewDescriptorsCloseNewClientsAtOnceWithoutEndingTheCommand",
     "a limit of open descriptors is a POSIX one, which Windows has not; on Wine's process it starves Wine itself "
     "(\"wine client error: pipe: Too many open files\")"},
    {"Exec.TerminalSessionSendsSizesAndRawInputAndRestoresTheMode",
     "Wine's console keeps the size the Linux pseudo-terminal had at the start: a resize never reaches the program"},
    {"Logs.OnATerminalOnlyColoursPassWhileAPipeGetsEveryByte",
     "Wine's console draws the program's output on the Linux terminal with cursor codes of its own and \\r\\r\\n "
     "line ends, so the terminal never gets the program's bytes as they are"},
    {"TerminalColour.ListTablesDrawTheirColoursAsCodesAroundTheSameCharacters",
     "Wine's console draws the output with cursor codes of its own: the run without colour still shows escapes"},
    {"StandardOutput.AFullDiskFailsTheCommand",
     "Wine's C library fails the flush of text still in stdio's buffer (help, completion scripts) on a full disk "
     "without a cause, so the line says \"input/output error\"; written past the buffer, the cause holds"},
    {"Session.ACommandAndTheMcpRuntimeRenewingAtOnceMakeOneExchange",
     "the test's own MCP runtime is the Linux code, whose flock on the lock file the Windows "
     "program's LockFileEx (a record lock under Wine) does not see"},
    {"ConfigLock.ALockThatCannotBeHadCostsNoSession",
     "its program runs as the user nobody through setpriv, for whom Wine refuses root's prefix, and "
     "its holder's flock is not seen by the Windows program's LockFileEx"},
    {"ConfigLock.ALockFileTheUserMayOnlyReadStillLocks",
     "its program runs as the user nobody through setpriv, for whom Wine refuses root's prefix"},
    {"ConfigLock.AFileTheUserCannotReadIsNamed",
     "its program runs as the user nobody through setpriv, for whom Wine refuses root's prefix"},
    {"ConfigLock.ALinkToAFileNotMadeYetIsWrittenThrough",
     "Wine shows a Windows program no symbolic link: a Linux one bears no reparse point, so a save "
     "replaces it like a file, and CreateSymbolicLinkW makes none"},
    {"McpServe.AClosedStandardInputEndsTheServerAtOnce",
     "Wine opens its own files (its working folder, its server's socket) on the lowest free descriptors, so a "
     "descriptor the shell closed reaches the program as one of those, not as a missing handle"},
    {"McpServe.AnInterruptEndsACallInProgressOrAnIdleSessionWithStatusZero", kUncancellablePipeRead},
    {"McpServe.AClientThatReadsNothingKeepsTheServerBoundedAndEndsIt", kUncancellablePipeRead},
};

// Skips a marked test before its body runs; its fixture is still set up and torn down.
class SkipMarked : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    for (const Marked& marked : kNotUnderWine) {
      if (fnmatch(marked.tests, name.c_str(), 0) == 0) GTEST_SKIP() << "not under Wine: " << marked.reason;
    }
  }
};

// Shows the program's last run after a failed check, once: most checks of a run show its status or
// one of its streams, and the cause is often on the other.
class ShowLastRun : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    // A run of an earlier test says nothing of this one.
    support::TakeLastRun();
  }
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed()) return;
    const std::string run = support::TakeLastRun();
    std::fputs(run.c_str(), stdout);
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ShowLastRun);
  if (const std::string& exe = support::WindowsProgram(); !exe.empty()) {
    // The launcher, which the tests start as the program, finds the Windows build here.
    setenv("WINE_LAUNCHER_EXE", exe.c_str(), 1);
    // Wine reads the arguments and the environment it is given in the locale's encoding, and the
    // tests' names are UTF-8.
    setenv("LC_ALL", "C.UTF-8", 1);
    testing::UnitTest::GetInstance()->listeners().Append(new SkipMarked);
  }
  return RUN_ALL_TESTS();
}
