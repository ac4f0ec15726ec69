/*
 * Runs one exec session over an open websocket: the calling task reads the remote side's messages
 * while other tasks send input, console size and keepalives. wsCallback starts those tasks, reads
 * until the stream ends, then sets the stop signal and joins them. Input, size and reading meet in
 * one Shared object, which holds the connection, the last error, the stop signal and the flag for
 * an unanswered close. The result is taken before the stop, so what the ending tasks record can no
 * longer change it.
 */
#include "stream/exec_session.hpp"

#include <atomic>
#include <initializer_list>
#include <string_view>
#include <thread>
#include <utility>

#include "base/descriptor_io.hpp"
#include "stream/exec_channels.hpp"
#include "stream/tasks.hpp"

namespace stream {

namespace {

struct Shared {
  std::shared_ptr<ws::SafeConn> conn;
  LastError lastErr;
  std::shared_ptr<StopSignal> stop = std::make_shared<StopSignal>();
  std::atomic<bool> closeUnanswered{false};
};

// Reads land one byte into the buffer, behind the channel byte, so 5 bytes of input go out as a
// 6-byte message. After the end of input it waits closeDelay, sends the close message and waits
// closeAnswer: with the defaults the connection is dropped about 13 s after input ended. A stop
// during either wait ends the task at once.
void Input(std::shared_ptr<Shared> shared, int fd, ExecTiming timing) {
  char buffer[4096];
  buffer[0] = kExecStdin;
  for (;;) {
    const vandrel::IoResult read = vandrel::ReadUnlessWoken(fd, buffer + 1, sizeof buffer - 1, shared->stop->Wake());
    if (read.status == vandrel::IoResult::Status::Woken) return;
    // End of input and a failed read both end the task; nothing is sent for them.
    if (read.status != vandrel::IoResult::Status::Done) break;
    if (vandrel::Error err = shared->conn->Write(ws::BinaryMessage, std::string_view(buffer, read.n + 1))) {
      shared->lastErr.Set(err);
      break;
    }
  }
  if (!shared->stop->Sleep(timing.closeDelay)) return;
  vandrel::BestEffort(shared->conn->Write(ws::CloseMessage, ws::FormatCloseMessage(1001, "eof")));  // the close frame
  // Nothing typed can end a session whose console is raw, and a platform or proxy that keeps
  // still after the close would hold it for ever: the reading task wakes to a dropped connection.
  if (!shared->stop->Sleep(timing.closeAnswer)) return;
  // Set before the drop: the drop wakes the reading task, and wsCallback must already find the
  // flag to report the timeout rather than the read error.
  shared->closeUnanswered = true;
  shared->conn->Conn->CloseNetwork();
}

void Resize(std::shared_ptr<Shared> shared, ReadConsoleSize readSize, std::chrono::milliseconds period,
            DebugLog debug) {
  std::string sent;
  bool first = true;
  do {
    std::string size;
    if (vandrel::Error err = readSize(size)) {
      shared->lastErr.Set(vandrel::WrapPrefix("Failed to update terminal size", err));
      return;
    }
    // `first` sends the initial size even if it is empty and so equal to `sent`.
    if (first || size != sent) {
      if (vandrel::Error err = shared->conn->Write(ws::BinaryMessage, std::string(1, kExecResize) + size)) {
        if (debug) debug("Failed to send resize: " + err.Message() + " (ignoring)");
      }
      sent = std::move(size);
      first = false;
    }
  } while (shared->stop->Sleep(period));
}

// Where one of the remote side's output channels goes.
struct Output {
  int fd;
  OutputWriter* writer;
  const char* what;

  // A writer's failure carries only the system's reason, so Named adds the prefix; WriteAll is
  // given `what` itself.
  vandrel::Error Write(std::string_view bytes) const {
    return writer != nullptr ? Named(writer->Write(bytes)) : vandrel::WriteAll(fd, bytes, what);
  }
  vandrel::Error End() const { return writer != nullptr ? Named(writer->End()) : vandrel::Error(); }
  vandrel::Error Named(vandrel::Error err) const { return err ? vandrel::WrapPrefix(what, std::move(err)) : err; }
};

void Read(Shared& shared, const Output& out, const Output& errOut) {
  ws::ReadResult read;
  for (;;) {
    shared.conn->Conn->ReadMessage(read);
    if (read.err) {
      shared.lastErr.Set(read.err);
      return;
    }
    if (read.type != ws::BinaryMessage) {
      shared.lastErr.Set(vandrel::NewError("Received unexpected websocket message"));
      return;
    }
    // A message with no byte after its channel is skipped whatever the channel, so data[0] exists
    // below.
    if (read.data.size() < 2) continue;
    const char channel = read.data[0];
    const char* payload = read.data.data() + 1;
    const size_t size = read.data.size() - 1;
    vandrel::Error err;
    if (channel == kExecStdout) {
      err = out.Write(std::string_view(payload, size));
    } else if (channel == kExecStderr) {
      err = errOut.Write(std::string_view(payload, size));
    } else if (channel == kExecServerError) {
      err = vandrel::NewError("Error from server: " + std::string(payload, size));
    } else {
      // The cast keeps a byte above 127 from printing as negative where char is signed: 200 stays
      // 200, not -56.
      err = vandrel::NewError("Unknown stream type: " + std::to_string(static_cast<unsigned char>(channel)));
    }
    if (err) {
      shared.lastErr.Set(err);
      return;
    }
  }
}

}  // namespace

vandrel::Error wsCallback(const std::shared_ptr<ws::SafeConn>& conn, const ExecOptions& options) {
  auto shared = std::make_shared<Shared>();
  shared->conn = conn;
  const ExecTiming timing = options.timing;
  const TaskStarter& start = options.start;
  // Every task is stopped and joined before the session ends: none is left blocked on standard
  // input or sending on a connection that is gone. Once one cannot start, no later one is tried.
  vandrel::Result<std::thread> input =
      start([shared, fd = options.inFd, timing] { Input(shared, fd, timing); });
  // Without a console this stays default, with no error and no joinable thread, so the checks
  // below pass over it.
  vandrel::Result<std::thread> resize;
  if (!input.err && options.consoleSize) {
    resize = start([shared, readSize = options.consoleSize, period = timing.sizePoll, debug = options.debug] {
      Resize(shared, readSize, period, debug);
    });
  }
  vandrel::Result<std::thread> keepalive;
  if (!input.err && !resize.err) keepalive = StartKeepalive(conn, shared->stop, timing.keepalive, start);
  vandrel::Error notStarted = input.err ? input.err : resize.err ? resize.err : keepalive.err;
  if (!notStarted) {
    const Output out{options.outFd, options.out, "cannot write to standard output"};
    const Output err{options.errFd, options.err, "cannot write to standard error"};
    Read(*shared, out, err);
    // Both outputs are ended even if the first fails; a failure here replaces the read loop's
    // error.
    for (const Output* output : {&out, &err}) {
      if (vandrel::Error failed = output->End()) shared->lastErr.Set(failed);
    }
  }
  vandrel::Error result =
      notStarted ? vandrel::WrapPrefix("Failed to execute command", notStarted) : shared->lastErr.Get();
  if (shared->closeUnanswered) {
    result = vandrel::NewError("the platform did not close the session within " +
                               std::to_string(timing.closeAnswer.count()) + " s");
  }
  // Must come before the joins: it wakes the input task's read and cuts short the other tasks'
  // waits.
  shared->stop->Stop();
  for (std::thread* task : {&input.value, &resize.value, &keepalive.value}) {
    if (task->joinable()) task->join();
  }
  return result;
}

}  // namespace stream
