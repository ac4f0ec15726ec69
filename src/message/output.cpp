#include "message/output.hpp"

#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>

#include "base/descriptor_io.hpp"
#include "message/stream_write.hpp"
#include "tty/color_output.hpp"
#include "tty/console.hpp"

namespace message {

namespace {

std::timed_mutex output_mutex;
// How long the end of the process waits for a write in progress, which a reader that stopped
// reading could otherwise hold up for good.
constexpr auto kFinalWriteWait = std::chrono::seconds(1);
Sink out_sink;
Sink err_sink;

std::atomic<bool> debug_on{false};
// -1 until decided, then 0 or 1.
std::atomic<int> color_state{-1};
std::atomic<bool> messages_to_stderr{false};

// A closed pipe on standard output must not kill the process: its reader has all it wanted, so
// writes that fail with it are ignored.
void IgnoreBrokenPipesOnce() {
  static std::once_flag once;
  std::call_once(once, [] { vandrel::IgnoreBrokenPipes(); });
}

// Returns the errno of a failed write, 0 when all of `bytes` went out.
int WriteFd(FILE* file, std::string_view bytes) {
  IgnoreBrokenPipesOnce();
  return WriteStream(file, bytes);
}

// Output that cannot reach standard output is lost, which the user must hear of; a closed pipe
// only means that the reader has stopped reading. Returns whether it was reported.
bool ReportFailedOutput(int errnum) {
  if (errnum == 0 || errnum == EPIPE) return false;
  std::string cause = std::error_code(errnum, std::generic_category()).message();
  if (!cause.empty()) cause[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(cause[0])));
  // Standard error may be gone as well, and then there is nobody left to tell.
  (void)WriteFd(stderr, "write error: " + cause + "\n");
  return true;
}

}  // namespace

void SetSink(Stream stream, Sink sink) {
  std::lock_guard<std::timed_mutex> lock(output_mutex);
  (stream == Stream::Out ? out_sink : err_sink) = std::move(sink);
}

void Write(Stream stream, std::string_view bytes) {
  std::lock_guard<std::timed_mutex> lock(output_mutex);
  const Sink& sink = stream == Stream::Out ? out_sink : err_sink;
  if (sink) {
    sink(bytes);
    return;
  }
  int failure = WriteFd(stream == Stream::Out ? stdout : stderr, bytes);
  // The command's output goes nowhere from here on: it ends at once, with the lock held so that
  // nothing more is written.
  if (stream == Stream::Out && ReportFailedOutput(failure)) {
    tty::RestoreConsole();
    std::_Exit(1);
  }
}

int FlushAndHold(int status) {
  // Without the lock a writer is stuck inside a stream, and flushing would wait on it too.
  if (!output_mutex.try_lock_for(kFinalWriteWait)) return status;
  // What stdio still buffers (the parser's texts) meets a full disk only now.
  errno = 0;
  int failure = std::fflush(stdout) != 0 || std::ferror(stdout) ? (errno != 0 ? errno : EIO) : 0;
  std::fflush(nullptr);
  return ReportFailedOutput(failure) ? 1 : status;
}

void SetDebug(bool on) { debug_on = on; }
bool DebugEnabled() { return debug_on; }

void SetColor(bool on) { color_state = on ? 1 : 0; }
bool ColorEnabled() {
  int state = color_state;
  if (state < 0) {
    state = tty::AllowsColorOutput() ? 1 : 0;
    int undecided = -1;
    // A concurrent SetColor wins over the lazy decision.
    if (!color_state.compare_exchange_strong(undecided, state)) state = color_state;
  }
  return state == 1;
}

void SetMessagesToStderr(bool on) { messages_to_stderr = on; }
Stream MessageStream() { return messages_to_stderr ? Stream::Err : Stream::Out; }

bool MessagesOnTerminal() {
  const Stream stream = MessageStream();
  {
    std::lock_guard<std::timed_mutex> lock(output_mutex);
    if (stream == Stream::Out ? out_sink : err_sink) return false;
  }
  // Standard output and standard error are descriptors 1 and 2 everywhere.
  return tty::IsTerminal(stream == Stream::Out ? 1 : 2);
}

}  // namespace message
