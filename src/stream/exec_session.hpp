#pragma once
// One exec session on an open stream (stream/exec_channels.hpp): standard input and the console
// size go out on their channels, the platform's output channels come back to standard output and
// error.

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "stream/tasks.hpp"
#include "base/error.hpp"
#include "ws/safe_conn.hpp"

namespace stream {

struct ExecTiming {
  std::chrono::milliseconds keepalive{10000};
  std::chrono::milliseconds closeDelay{3000};  // from the end of input to the close message
  std::chrono::milliseconds sizePoll{250};
  // From the close message to the platform's answer; past it the connection is dropped.
  std::chrono::seconds closeAnswer{10};
};

// Reads the console's size into `json`, the text the platform reads; a failure ends the session.
using ReadConsoleSize = std::function<vandrel::Error(std::string& json)>;

// A local stream that the remote side's bytes reach through a writer of the program's own rather
// than on its descriptor as they came: a Windows console, whose writer speaks UTF-16 to it,
// translates escape sequences where it cannot read them and holds a character split between two
// messages until it is whole. Failures carry the system's reason alone.
class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  virtual vandrel::Error Write(std::string_view bytes) = 0;
  // Once, at the session's end: what the writer still holds back goes out.
  virtual vandrel::Error End() = 0;
};

// Where the session's input comes from and its output goes, besides the timing.
struct ExecOptions {
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  int errFd = STDERR_FILENO;
  ExecTiming timing;
  // Set when the input is a console: its size goes out first and on each change.
  ReadConsoleSize consoleSize;
  DebugLog debug;
  TaskStarter start = StartTask;  // a test's own refuses a start
  // Where set, channel 1 or 2 goes through it instead of to outFd or errFd.
  OutputWriter* out = nullptr;
  OutputWriter* err = nullptr;
};

// Starts the input, reading, size (console only) and keepalive tasks and waits for the reading
// task; returns the session's last error at that moment, once every other task has been stopped
// and joined (the input task wakes from its wait on standard input). A task that cannot start
// ends the session before anything is read, with "Failed to execute command: <why>". A platform
// that leaves the close message unanswered for closeAnswer ends it with "the platform did not
// close the session within <closeAnswer> s", the connection dropped.
vandrel::Error wsCallback(const std::shared_ptr<ws::SafeConn>& conn, const ExecOptions& options = {});

}  // namespace stream
