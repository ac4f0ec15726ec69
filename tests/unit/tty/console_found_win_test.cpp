/*
 * Changes the console's code pages and modes through the tty functions, then compares what Windows
 * itself reports before the first change and after RestoreConsole. It needs a real console for
 * input and screen and is skipped without one.
 */
#include "tty/console_found_win.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "opened_console_win.hpp"
#include "tty/console.hpp"

namespace {

struct ConsoleState {
  UINT inputCodePage;
  UINT outputCodePage;
  DWORD inputMode;
  DWORD screenMode;

  bool operator==(const ConsoleState&) const = default;
};

// Empty when either mode cannot be read, so that zeros left in the state are not compared as if
// they were real.
std::optional<ConsoleState> ReadState(HANDLE input, HANDLE screen) {
  ConsoleState state{GetConsoleCP(), GetConsoleOutputCP(), 0, 0};
  if (GetConsoleMode(input, &state.inputMode) == 0 || GetConsoleMode(screen, &state.screenMode) == 0) return std::nullopt;
  return state;
}

// Changed more than once, and the screen through two handles, one closed by then: the console
// gets back what it had before the first change.
TEST(ConsoleFoundTest, RestoringPutsBackWhatCameBeforeTheFirstChange) {
  tty_test::OpenedConsole input(L"CONIN$");
  tty_test::OpenedConsole screen(L"CONOUT$");
  if (input.fd() < 0 || screen.fd() < 0) GTEST_SKIP() << "no console";
  const std::optional<ConsoleState> found = ReadState(input.handle(), screen.handle());
  ASSERT_TRUE(found);
  tty::ChangeCodePages(CP_UTF8);
  // The page in force is UTF-8 by now: a restore that remembered only the latest predecessor would
  // give back that one.
  tty::ChangeCodePages(1252);
  EXPECT_TRUE(tty::ChangeConsoleMode(screen.handle(), found->screenMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
  {
    tty_test::OpenedConsole again(L"CONOUT$");
    ASSERT_GE(again.fd(), 0);
    EXPECT_TRUE(tty::ChangeConsoleMode(again.handle(), ENABLE_PROCESSED_OUTPUT));
  }
  EXPECT_TRUE(tty::ChangeConsoleMode(input.handle(), found->inputMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)));
  // Without a visible change the comparison after the restore would prove nothing.
  ASSERT_NE(ReadState(input.handle(), screen.handle()), found) << "nothing changed";
  tty::RestoreConsole();
  EXPECT_EQ(ReadState(input.handle(), screen.handle()), found);
}

}  // namespace
