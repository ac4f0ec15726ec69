#pragma once
// The console of a test program, opened by name ("CONIN$", "CONOUT$") as a descriptor of its own,
// where the program has one: under a terminal, not with pipes for its standard streams.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

namespace tty_test {

class OpenedConsole {
 public:
  explicit OpenedConsole(const wchar_t* name)
      : handle_(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr)) {
    DWORD mode = 0;
    if (handle_ == INVALID_HANDLE_VALUE) return;
    if (GetConsoleMode(handle_, &mode) == 0) {
      CloseHandle(handle_);
      return;
    }
    fd_ = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle_), _O_BINARY);
  }
  ~OpenedConsole() {
    if (fd_ >= 0) _close(fd_);  // closes the handle as well
  }
  OpenedConsole(const OpenedConsole&) = delete;
  OpenedConsole& operator=(const OpenedConsole&) = delete;

  // -1 without a console.
  int fd() const { return fd_; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
  int fd_ = -1;
};

}  // namespace tty_test
