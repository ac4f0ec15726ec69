/*
 * Tests how descriptors are told apart from consoles, how the raw input mode is computed and how a
 * window's size is measured. The calculations run on fixed tables and need no console; the tests
 * that switch a real console's mode or read its window open it by name and are skipped where there
 * is none. Those tests compare the tty functions' results with what Windows reports directly.
 */
#include "tty/console_win.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include "tty/console.hpp"
#include "opened_console_win.hpp"

namespace {

// The C library's _isatty counts NUL, a character device, as a terminal; output sent there or
// into a pipe must stay free of colour codes and raw mode.
TEST(ConsoleTest, TheNulDeviceAndPipesAreNoConsole) {
  const int nul = _open("NUL", _O_RDWR);
  ASSERT_GE(nul, 0);
  int ends[2];
  ASSERT_EQ(_pipe(ends, 256, _O_BINARY), 0);
  for (int fd : {nul, ends[0], ends[1]}) {
    // IsTerminal answers with a plain false, while the other two must report an error, since they
    // have no size or saved mode to return.
    EXPECT_FALSE(tty::IsTerminal(fd)) << fd;
    EXPECT_TRUE(tty::WindowSize(fd).err) << fd;
    EXPECT_TRUE(tty::MakeRaw(fd).err) << fd;
  }
  for (int fd : {nul, ends[0], ends[1]}) _close(fd);
}

// Raw mode is derived from the mode found, so flags outside the two groups survive. For 0x01F7,
// clearing the input flags leaves 0x01E0, in which the three flags to set and auto position are
// already on; virtual terminal input adds 0x0200. Passing false for virtualTerminal only refrains
// from adding that flag: the last row keeps it because it was set before.
TEST(ConsoleTest, RawInputModeClearsCookedInputAndKeepsTheRest) {
  constexpr DWORD kCleared = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                             ENABLE_MOUSE_INPUT;
  // Windows heeds the insert and quick edit flags only together with ENABLE_EXTENDED_FLAGS, so the
  // three go together.
  constexpr DWORD kSet = ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
  struct Case {
    const char* name;
    DWORD mode;
    bool virtualTerminal;
    DWORD raw;
  } cases[] = {
      // What a console hands a program started from cmd.
      {"a cooked console", 0x01F7, true, kSet | ENABLE_AUTO_POSITION | ENABLE_VIRTUAL_TERMINAL_INPUT},
      {"an older console", 0x01F7, false, kSet | ENABLE_AUTO_POSITION},
      {"nothing set", 0, true, kSet | ENABLE_VIRTUAL_TERMINAL_INPUT},
      {"already raw", kSet | ENABLE_VIRTUAL_TERMINAL_INPUT, true, kSet | ENABLE_VIRTUAL_TERMINAL_INPUT},
      {"every input flag", kCleared | kSet | ENABLE_AUTO_POSITION | ENABLE_VIRTUAL_TERMINAL_INPUT, false,
       kSet | ENABLE_AUTO_POSITION | ENABLE_VIRTUAL_TERMINAL_INPUT},
  };
  for (const Case& c : cases) EXPECT_EQ(tty::RawInputMode(c.mode, c.virtualTerminal), c.raw) << c.name;
}

// The right and bottom edges belong to the window, hence the added one: columns 10 to 129 make
// 120, and a window whose edges coincide is 1 by 1.
TEST(ConsoleTest, WindowSizeCountsBothEdges) {
  struct Case {
    SMALL_RECT window;
    tty::TerminalSize size;
  } cases[] = {
      {{0, 0, 79, 24}, {80, 25}},
      // A window scrolled down and to the right in a larger screen buffer.
      {{10, 270, 129, 299}, {120, 30}},
      {{3, 3, 3, 3}, {1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(tty::SizeOfWindow(c.window), c.size) << c.window.Right;
}

TEST(ConsoleTest, RawModeOnAConsoleIsSwitchedOnAndRestored) {
  tty_test::OpenedConsole input(L"CONIN$");
  if (input.fd() < 0) GTEST_SKIP() << "no console";
  DWORD before = 0;
  ASSERT_NE(GetConsoleMode(input.handle(), &before), 0);
  vandrel::Result<tty::SavedMode> raw = tty::MakeRaw(input.fd());
  ASSERT_FALSE(raw.err) << raw.err.Message();
  DWORD mode = 0;
  ASSERT_NE(GetConsoleMode(input.handle(), &mode), 0);
  EXPECT_EQ(mode & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                    ENABLE_MOUSE_INPUT),
            0u);
  // Virtual terminal input is left unchecked here, as it depends on the console's support for it.
  EXPECT_EQ(mode & (ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS),
            static_cast<DWORD>(ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS));
  EXPECT_TRUE(tty::IsTerminal(input.fd()));
  // The result is an error value, so false means that the mode was restored.
  EXPECT_FALSE(tty::RestoreMode(input.fd(), raw.value));
  ASSERT_NE(GetConsoleMode(input.handle(), &mode), 0);
  EXPECT_EQ(mode, before);
}

TEST(ConsoleTest, WindowSizeOfAConsoleIsItsVisibleWindow) {
  tty_test::OpenedConsole output(L"CONOUT$");
  if (output.fd() < 0) GTEST_SKIP() << "no console";
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_NE(GetConsoleScreenBufferInfo(output.handle(), &info), 0);
  vandrel::Result<tty::TerminalSize> size = tty::WindowSize(output.fd());
  ASSERT_FALSE(size.err) << size.err.Message();
  // Measured by the window, not by dwSize, which is the whole screen buffer and can be much
  // larger.
  EXPECT_EQ(size.value, tty::SizeOfWindow(info.srWindow));
  EXPECT_GT(size.value.Width, 0);
  EXPECT_GT(size.value.Height, 0);
}

}  // namespace
