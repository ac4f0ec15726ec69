#pragma once
// Reads and writes on the program's descriptors (standard input and output, pipes) that another
// thread can wake: a task blocked on a client that sends or takes nothing still ends when the
// session does. poll over the descriptor and a wake pipe on POSIX systems (descriptor_io_posix.cpp);
// on Windows, where a console, an anonymous pipe and a file cannot all be waited on alike, the
// call itself blocks and waking cancels it (descriptor_io_win.cpp).

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace vandrel {

// Once set it stays set: a read, write or wait on it, running or later, returns Woken at once
// (bytes a read has already taken are returned first). Set is safe from any thread, a signal's
// handler thread among them.
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void Set();

  // What the calls below wait on, each platform's own.
  struct State;
  State& Native() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

struct IoResult {
  enum class Status { Done, End, Woken, Failed };
  Status status;
  std::size_t n = 0;  // Done: the bytes read or written, at least one
  Error err;  // Failed: "read: <reason>", "write: <reason>" or that of the wait
};

// Reads what `fd` has, up to `size` bytes, waiting for some; End at the end of the input.
IoResult ReadUnlessWoken(int fd, char* buffer, std::size_t size, WakeSignal& wake);
// Writes some of `data`, waiting until `fd` takes it; what is left is the caller's to write next.
IoResult WriteUnlessWoken(int fd, const char* data, std::size_t size, WakeSignal& wake);

enum class HangUpWait { HungUp, Woken, TimedOut };
// Waits, reading nothing, until the writer of `fd` closes its end, `wake` or `timeout`: the
// bytes pending stay unread.
HangUpWait WaitForHangUp(int fd, WakeSignal& wake, std::chrono::milliseconds timeout);

// Writes all of `bytes` to `fd`; fails with "<what>: <reason>".
Error WriteAll(int fd, std::string_view bytes, const std::string& what);

// A write to a pipe or socket whose reader has gone fails (EPIPE) instead of ending the process
// with SIGPIPE. Windows has no such signal: there the write always fails.
void IgnoreBrokenPipes();

}  // namespace vandrel
