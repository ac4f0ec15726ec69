/*
 * Switches a terminal to raw mode and back through termios, and reads its window size with an
 * ioctl. MakeRaw hands out the attributes it found as a shared InputMode, and RestoreMode needs
 * that same object to undo the change. Preparing and restoring the console as a whole do nothing
 * here.
 */
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/system_error.hpp"
#include "tty/console.hpp"

namespace tty {

struct InputMode {
  termios attributes;
};

void PrepareConsole() {}

void RestoreConsole() {}

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

bool UnderstandsColorCodes() { return true; }

vandrel::Result<SavedMode> MakeRaw(int fd) {
  termios attributes{};
  if (::tcgetattr(fd, &attributes) != 0) return {nullptr, vandrel::SystemError("cannot read the terminal mode")};
  // Copied before the flags below are cleared, so that it holds the mode found on entry.
  auto saved = std::make_shared<InputMode>(InputMode{attributes});
  attributes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | INPCK);
  // Without ICANON input no longer waits for a line end; without ISIG Ctrl-C is read as byte 3 and
  // raises no signal.
  attributes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  attributes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  attributes.c_cflag |= CS8;
  // With no timer, a blocking read waits until at least one byte is there.
  attributes.c_cc[VMIN] = 1;
  attributes.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &attributes) != 0) return {nullptr, vandrel::SystemError("cannot switch the terminal to raw mode")};
  return {saved, {}};
}

vandrel::Error RestoreMode(int fd, const SavedMode& saved) {
  // Nothing was saved, so there is nothing to undo: success.
  if (!saved) return {};
  if (::tcsetattr(fd, TCSANOW, &saved->attributes) != 0) return vandrel::SystemError("cannot restore the terminal mode");
  return {};
}

vandrel::Result<TerminalSize> WindowSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return {{}, vandrel::SystemError("cannot read the terminal size")};
  return {{size.ws_col, size.ws_row}, {}};
}

}  // namespace tty
