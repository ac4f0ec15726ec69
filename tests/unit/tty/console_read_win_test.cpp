// A read of the console, as the exec session's input makes it, while nobody types: the program
// started from a shell shares the shell's console, as this program's second run shares its own.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <thread>

#include "base/descriptor_io.hpp"
#include "support/self_run_win.hpp"
#include "tty/console.hpp"

namespace {

// The variable that makes this program, started again by the test below, the reader.
constexpr wchar_t kReaderVariable[] = L"VANDREL_TEST_CONSOLE_READER";

// Bounds the wait on the other process.
constexpr DWORD kChildMillis = 20000;

// Runs only in the second process: raw reads of the shared console, each woken at another moment:
// before it begins, as it begins, or while it waits.
TEST(ConsoleReadChild, TheWakeSignalEndsEachRead) {
  if (GetEnvironmentVariableW(kReaderVariable, nullptr, 0) == 0) GTEST_SKIP() << "started by ConsoleRead only";
  ASSERT_TRUE(tty::IsTerminal(0));
  vandrel::Result<tty::SavedMode> raw = tty::MakeRaw(0);
  ASSERT_FALSE(raw.err) << raw.err.Message();
  for (int i = 0; i < 200; ++i) {
    vandrel::WakeSignal wake;
    std::thread waker([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(i * 25));
      wake.Set();
    });
    char buffer[16];
    const vandrel::IoResult read = vandrel::ReadUnlessWoken(0, buffer, sizeof(buffer), wake);
    waker.join();
    ASSERT_EQ(read.status, vandrel::IoResult::Status::Woken) << i;
  }
  EXPECT_FALSE(tty::RestoreMode(0, raw.value));
}

// The session's end wakes its reader: a read left waiting would hold the process until the user
// presses a key, and take that key from the shell the user returns to.
TEST(ConsoleRead, ReadsOfASharedConsoleEndOnTheWakeSignal) {
  if (!tty::IsTerminal(0)) GTEST_SKIP() << "no console";
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
  support::SelfRun reader(L"ConsoleReadChild.*", kReaderVariable, L"1");
  ASSERT_TRUE(reader.Started());
  const std::optional<DWORD> status = reader.Wait(kChildMillis);
  ASSERT_TRUE(status) << "a read still waits";
  EXPECT_EQ(*status, 0u);
}

}  // namespace
