#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "message/stream_write.hpp"
#include "tty/console_output_win.hpp"

namespace message {

namespace {

// The system's reason as the errno the callers tell apart: a reader gone, a full disk, the rest.
// A pipe whose reader has closed its end answers with any of the first three, depending on the
// kind of pipe and on who made it.
int ErrnoOfWriteFailure(DWORD code) {
  switch (code) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace

// The bytes go to the handle as they are, as they do elsewhere: no translation of line ends. A
// console takes them as text through its writer, which speaks UTF-16 to it and, where the console
// is too old for escape sequences, translates them.
int WriteStream(std::FILE* file, std::string_view bytes) {
  _lock_file(file);
  errno = 0;
  int failure = std::fflush(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
  const int fd = _fileno(file);
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (failure == 0 && !bytes.empty() && handle == INVALID_HANDLE_VALUE) failure = EBADF;
  if (tty::ConsoleWriter* console = failure == 0 ? tty::ConsoleWriterOf(fd) : nullptr) {
    if (!console->Write(bytes)) failure = ErrnoOfWriteFailure(GetLastError());
    bytes = {};
  }
  while (failure == 0 && !bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    DWORD written = 0;
    if (WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0) {
      failure = ErrnoOfWriteFailure(GetLastError());
      break;
    }
    bytes.remove_prefix(written);
  }
  _unlock_file(file);
  return failure;
}

// The writers are made once at the start (tty::PrepareConsole) and stay.
bool WritesThroughConsole(std::FILE* file) { return tty::ConsoleWriterOf(_fileno(file)) != nullptr; }

int EndWrites(std::FILE* file) {
  tty::ConsoleWriter* console = tty::ConsoleWriterOf(_fileno(file));
  if (console == nullptr) return 0;
  _lock_file(file);
  const int failure = console->End() ? 0 : ErrnoOfWriteFailure(GetLastError());
  _unlock_file(file);
  return failure;
}

}  // namespace message
