#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "pipe_ends.hpp"

namespace support {

// Binary: the C library translates no line ends on either end.
PipeEnds::PipeEnds() {
  int ends[2];
  if (_pipe(ends, 65536, _O_BINARY | _O_NOINHERIT) != 0) throw std::runtime_error("_pipe failed");
  read_ = ends[0];
  write_ = ends[1];
}

bool PipeEnds::Write(std::string_view bytes) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(write_));
  while (!bytes.empty()) {
    DWORD written = 0;
    if (WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// An anonymous pipe cannot be waited on: it is looked at until bytes are there, or its end.
std::optional<std::string> PipeEnds::ReadWithin(std::chrono::milliseconds timeout) {
  if (read_ < 0) return "";
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(read_));
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    DWORD available = 0;
    if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0) return "";
    if (available > 0) break;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  char chunk[65536];
  DWORD got = 0;
  if (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) == 0) return "";
  return std::string(chunk, got);
}

std::string PipeEnds::Drain() {
  CloseWrite();
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(read_));
  std::string text;
  char chunk[4096];
  for (DWORD got = 0; ReadFile(handle, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0;) text.append(chunk, got);
  return text;
}

// Windows has no such signal: the write fails with ERROR_NO_DATA.
void IgnoreBrokenPipes() {}

}  // namespace support
