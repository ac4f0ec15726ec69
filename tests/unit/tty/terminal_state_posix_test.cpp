/*
 * Runs the terminal functions on real pseudo-terminals and pipes. UpdateSize is checked in both
 * outcomes: it stores a new size and reports the change once, or, when the size cannot be read,
 * returns an error and puts the terminal back into the mode saved in the state.
 */
#include "tty/terminal_state.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "tty/terminal_size.hpp"

namespace {

// A pseudo-terminal pair, closed afterwards.
struct Pty {
  int master = -1;
  int slave = -1;
  // A constructor cannot use the ASSERT macros, which return a value-less statement, so a failure
  // is recorded with ADD_FAILURE.
  Pty() {
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 40;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) ADD_FAILURE() << "openpty failed";
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  // Set through the master, but both ends share one size, so the slave's next reading sees it.
  void Resize(unsigned short cols, unsigned short rows) const {
    winsize size{};
    size.ws_col = cols;
    size.ws_row = rows;
    ioctl(master, TIOCSWINSZ, &size);
  }
};

TEST(UpdateSize, ReportsEachChangeOnce) {
  Pty pty;
  tty::TerminalState state;
  state.StdInFd = pty.slave;
  state.StdOutFd = pty.slave;
  auto first = tty::UpdateSize(state);
  EXPECT_TRUE(first.value);
  EXPECT_FALSE(first.err);
  EXPECT_EQ(state.Size, (tty::TerminalSize{100, 40}));
  // The size is now stored in the state, so an unchanged terminal reports no change.
  EXPECT_FALSE(tty::UpdateSize(state).value);

  pty.Resize(120, 30);
  auto resized = tty::UpdateSize(state);
  EXPECT_TRUE(resized.value);
  EXPECT_FALSE(resized.err);
  EXPECT_EQ(state.Size, (tty::TerminalSize{120, 30}));
  EXPECT_FALSE(tty::UpdateSize(state).value);
}

TEST(UpdateSize, UnreadableSizeRestoresTheSavedMode) {
  Pty pty;
  termios before{};
  tcgetattr(pty.slave, &before);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);

  tty::TerminalState state;
  state.StdInFd = pty.slave;
  // Input stays on the terminal while output is a pipe, which has no size: reading fails, yet
  // there is still a mode to restore.
  state.StdOutFd = pipeFds[1];
  auto raw = tty::MakeRaw(pty.slave);
  ASSERT_FALSE(raw.err);
  state.StateBlob = raw.value;
  termios during{};
  tcgetattr(pty.slave, &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // Raw mode here leaves output processing as it was; only input handling changes.
  EXPECT_EQ(during.c_oflag, before.c_oflag);

  auto result = tty::UpdateSize(state);
  EXPECT_FALSE(result.value);
  EXPECT_TRUE(result.err);
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(Console, PipeIsNoTerminalAndCannotGoRaw) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_FALSE(tty::IsTerminal(pipeFds[0]));
  EXPECT_TRUE(tty::MakeRaw(pipeFds[0]).err);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
