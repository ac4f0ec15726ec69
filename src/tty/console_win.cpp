#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "base/system_error.hpp"
#include "tty/console.hpp"
#include "tty/console_found_win.hpp"
#include "tty/console_output_win.hpp"
#include "tty/console_win.hpp"

namespace tty {

struct InputMode {
  DWORD mode;
};

namespace {

HANDLE ConsoleHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

DWORD RawInputMode(DWORD mode, bool virtualTerminal) {
  DWORD raw = mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                         ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT);
  raw |= ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
  if (virtualTerminal) raw |= ENABLE_VIRTUAL_TERMINAL_INPUT;
  return raw;
}

TerminalSize SizeOfWindow(const SMALL_RECT& window) {
  return {window.Right - window.Left + 1, window.Bottom - window.Top + 1};
}

void PrepareConsole() {
  RestoreOnUnhandledConsoleEvents();
  ChangeCodePages(CP_UTF8);
  // The C library's text mode would end some lines in "\r\n" and others, written past it, in
  // "\n": a script or a file gets the same bytes on every system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  PrepareConsoleOutput();
}

// The console answers GetConsoleMode; a file, a pipe or the NUL device (a character device that
// _isatty counts as a terminal) do not.
bool IsTerminal(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(ConsoleHandle(fd), &mode) != 0;
}

bool UnderstandsColorCodes() {
  const char* session = std::getenv("WT_SESSION");
  return session != nullptr && *session != '\0';
}

vandrel::Result<SavedMode> MakeRaw(int fd) {
  const HANDLE console = ConsoleHandle(fd);
  DWORD mode = 0;
  if (GetConsoleMode(console, &mode) == 0) return {nullptr, vandrel::SystemError("cannot read the console mode")};
  auto saved = std::make_shared<InputMode>(InputMode{mode});
  // Consoles before virtual-terminal input refuse the flag: raw input still works there, with
  // the special keys as key events the remote side does not see.
  if (!ChangeConsoleMode(console, RawInputMode(mode, true)) && !ChangeConsoleMode(console, RawInputMode(mode, false))) {
    return {nullptr, vandrel::SystemError("cannot switch the console to raw mode")};
  }
  return {saved, {}};
}

vandrel::Error RestoreMode(int fd, const SavedMode& saved) {
  if (!saved) return {};
  if (SetConsoleMode(ConsoleHandle(fd), saved->mode) == 0) return vandrel::SystemError("cannot restore the console mode");
  return {};
}

vandrel::Result<TerminalSize> WindowSize(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(ConsoleHandle(fd), &info) == 0) {
    return {{}, vandrel::SystemError("cannot read the console size")};
  }
  return {SizeOfWindow(info.srWindow), {}};
}

}  // namespace tty
