#pragma once
// A pipe in this process for tests that stand in for the other side of the program's standard
// streams: its two ends as the C library's descriptors, which the program's descriptor calls
// take. pipe2 and poll on POSIX systems (pipe_ends_posix.cpp), _pipe and PeekNamedPipe on Windows
// (pipe_ends_win.cpp).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace support {

class PipeEnds {
 public:
  PipeEnds();
  // Closes the ends still open.
  ~PipeEnds();
  PipeEnds(const PipeEnds&) = delete;
  PipeEnds& operator=(const PipeEnds&) = delete;

  int ReadEnd() const { return read_; }
  int WriteEnd() const { return write_; }
  void CloseRead();
  void CloseWrite();

  // Writes all of `bytes` to the write end; false when a write fails.
  bool Write(std::string_view bytes);
  // Some of the bytes that reach the read end within `timeout`; "" at the end of the pipe (or
  // once the read end is closed), nullopt when nothing came in time.
  std::optional<std::string> ReadWithin(std::chrono::milliseconds timeout);
  // Everything until the end of the pipe: the write end is closed first.
  std::string Drain();

 private:
  int read_ = -1;
  int write_ = -1;
};

// A write to a pipe that has no reader fails rather than ends the process.
void IgnoreBrokenPipes();

}  // namespace support
