#include "stream/exec_session.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "stream/address.hpp"
#include "stream/tasks.hpp"
#include "message/printers.hpp"
#include "tty/terminal_size.hpp"
#include "ws/url.hpp"

namespace stream {

namespace {

constexpr char kStdin = 0;
constexpr char kStdout = 1;
constexpr char kStderr = 2;
constexpr char kServerError = 3;
constexpr char kResize = 4;

vandrel::Error WriteAll(int fd, const char* data, size_t size, const char* name) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return vandrel::NewError(std::string("cannot write to ") + name + ": " + std::strerror(errno));
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return {};
}

struct Shared {
  std::shared_ptr<ws::SafeConn> conn;
  LastError lastErr;
  std::shared_ptr<StopSignal> stop = std::make_shared<StopSignal>();
};

void Input(std::shared_ptr<Shared> shared, int fd, std::chrono::milliseconds closeDelay) {
  char buffer[4096];
  buffer[0] = kStdin;
  for (;;) {
    const ssize_t n = ::read(fd, buffer + 1, sizeof buffer - 1);
    if (n < 0 && errno == EINTR) continue;
    // End of input and a failed read both end the task; nothing is sent for them.
    if (n <= 0) break;
    if (vandrel::Error err = shared->conn->Write(ws::BinaryMessage, std::string_view(buffer, static_cast<size_t>(n) + 1))) {
      shared->lastErr.Set(err);
      break;
    }
  }
  if (shared->stop->Sleep(closeDelay)) shared->conn->Write(ws::CloseMessage, ws::FormatCloseMessage(1001, "eof"));
}

void Resize(std::shared_ptr<Shared> shared, tty::TerminalState state, std::chrono::milliseconds period) {
  state.Initialised = false;
  do {
    tty::UpdateSizeResult update = tty::UpdateSize(state);
    if (update.err) {
      shared->lastErr.Set(vandrel::WrapPrefix("Failed to update terminal size", update.err));
      return;
    }
    if (update.changed || !state.Initialised) {
      const std::string message = std::string(1, kResize) + tty::ToJson(state.Size);
      if (vandrel::Error err = shared->conn->Write(ws::BinaryMessage, message)) {
        message::Debug("Failed to send resize:", err, "(ignoring)");
      }
      state.Initialised = true;
    }
  } while (shared->stop->Sleep(period));
}

void Read(Shared& shared, int outFd, int errFd) {
  for (;;) {
    ws::ReadResult read = shared.conn->Conn->ReadMessage();
    if (read.err) {
      shared.lastErr.Set(read.err);
      return;
    }
    if (read.type != ws::BinaryMessage) {
      shared.lastErr.Set(vandrel::NewError("Received unexpected websocket message"));
      return;
    }
    if (read.data.size() < 2) continue;
    const char channel = read.data[0];
    const char* payload = read.data.data() + 1;
    const size_t size = read.data.size() - 1;
    vandrel::Error err;
    if (channel == kStdout) {
      err = WriteAll(outFd, payload, size, "standard output");
    } else if (channel == kStderr) {
      err = WriteAll(errFd, payload, size, "standard error");
    } else if (channel == kServerError) {
      err = vandrel::NewError("Error from server: " + std::string(payload, size));
    } else {
      err = vandrel::NewError("Unknown stream type: " + std::to_string(static_cast<unsigned char>(channel)));
    }
    if (err) {
      shared.lastErr.Set(err);
      return;
    }
  }
}

}  // namespace

vandrel::Error wsCallback(const std::shared_ptr<ws::SafeConn>& conn, tty::TerminalState state, bool isTerminal,
                          const ExecOptions& options) {
  auto shared = std::make_shared<Shared>();
  shared->conn = conn;
  const ExecTiming timing = options.timing;
  std::thread(Input, shared, state.StdInFd, timing.closeDelay).detach();
  if (isTerminal) std::thread(Resize, shared, state, timing.sizePoll).detach();
  StartKeepalive(conn, shared->stop, timing.keepalive);
  Read(*shared, options.outFd, options.errFd);
  vandrel::Error result = shared->lastErr.Get();
  shared->stop->Stop();
  return result;
}

vandrel::Error exec(const std::string& endpoint, const std::string& wsUri, const ExecOptions& options) {
  ws::URLResult url = ws::ParseURL(StreamAddress(endpoint, wsUri));
  if (url.err) return vandrel::WrapPrefix("Failed to parse websocket url", url.err);
  // Output to a closed pipe must fail as an error, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  tty::TerminalState state;
  const bool isTerminal = tty::IsTerminal(state.StdInFd);
  if (isTerminal) {
    if (vandrel::Error err = tty::EnableRawMode(state)) return err;
  }
  ws::RoundTripResult dialed = ws::RoundTrip(url.url);
  if (dialed.err) {
    tty::RestoreInputMode(state);
    return dialed.err;
  }
  vandrel::Error result = wsCallback(dialed.conn, state, isTerminal, options);
  dialed.close();
  tty::RestoreInputMode(state);
  return result;
}

}  // namespace stream
