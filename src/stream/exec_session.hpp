#pragma once
// One exec session on an open stream: standard input goes out on channel 0, the console size on
// channel 4, the platform's channels 1 and 2 come back to standard output and error.

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "tty/terminal_state.hpp"
#include "vandrel/error.hpp"
#include "ws/safe_conn.hpp"

namespace stream {

struct ExecTiming {
  std::chrono::milliseconds keepalive{10000};
  std::chrono::milliseconds closeDelay{3000};  // from the end of input to the close message
  std::chrono::milliseconds sizePoll{250};
};

// Where the session's output goes, besides the timing; input comes from the state's StdInFd.
struct ExecOptions {
  int outFd = STDOUT_FILENO;
  int errFd = STDERR_FILENO;
  ExecTiming timing;
};

// Starts the input, reading, size (console only) and keepalive tasks and waits for the reading
// task; returns the session's last error at that moment. The input task is left blocked in its
// read: the process ends under it.
vandrel::Error wsCallback(const std::shared_ptr<ws::SafeConn>& conn, tty::TerminalState state, bool isTerminal,
                          const ExecOptions& options = {});

// Opens the stream `wsUri` below `endpoint` and runs the session; raw mode is on for its length
// when standard input is a console and is put back on every way out.
vandrel::Error exec(const std::string& endpoint, const std::string& wsUri, const ExecOptions& options = {});

}  // namespace stream
