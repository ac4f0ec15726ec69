#include "stream/port_forward_relay.hpp"

#include <string_view>
#include <thread>
#include <vector>

#include "stream/tasks.hpp"

namespace stream {

namespace {

// The most one message to the platform may carry.
constexpr size_t kMaxMessage = 1024;
// What one read from the local connection may take (the messages it makes go out in one write,
// so that a fast client costs two system calls per 64 KiB rather than per KiB), and the most that
// one write to it gathers.
constexpr size_t kLocalRead = 64 * 1024;

// Sends what the client sends until it ends its side, or the stream or the connection fails.
void RelayFromLocal(ws::SafeConn& conn, LocalConn& local, int clientPort, const DebugLog& debug) {
  std::vector<char> buffer(kLocalRead);
  for (;;) {
    LocalConn::ReadResult read = local.Read(buffer.data(), buffer.size());
    if (read.eof || read.err) {
      if (read.err && debug) debug(read.err.Message());
      return;
    }
    if (debug) debug("Read " + std::to_string(read.n) + " bytes from local (client:" + std::to_string(clientPort) + ")");
    if (vandrel::Error err = conn.WriteInParts(ws::BinaryMessage, std::string_view(buffer.data(), read.n), kMaxMessage)) {
      if (debug) debug(err.Message());
      return;
    }
  }
}

}  // namespace

vandrel::Error Relay(const std::shared_ptr<ws::SafeConn>& conn, const std::function<void()>& closeStream,
                     const std::shared_ptr<LocalConn>& local, int clientPort, const std::string& component,
                     const RelayOptions& options) {
  const DebugLog& debug = options.debug;
  vandrel::Result<std::thread> remoteToLocal = options.start([conn, local, component, debug] {
    ws::ReadResult read;
    // Messages that arrived together go to the client in one write.
    std::string batch;
    for (;;) {
      conn->Conn->ReadMessage(read);
      if (read.err) {
        if (debug) debug(read.err.Message());
        // The remote side has ended; what it sent last goes out if the client still listens.
        if (!batch.empty()) vandrel::BestEffort(local->Write(batch));
        break;
      }
      if (debug) debug("Read " + std::to_string(read.data.size()) + " bytes from remote (" + component + ")");
      const bool more = conn->Conn->MessageBuffered() && batch.size() + read.data.size() < kLocalRead;
      if (more || !batch.empty()) batch += read.data;
      if (more) continue;
      vandrel::Error err = local->Write(batch.empty() ? read.data : batch);
      batch.clear();
      if (err) {
        if (debug) debug(err.Message());
        break;
      }
    }
    local->Close();
  });
  if (remoteToLocal.err) {
    closeStream();
    local->Close();
    return remoteToLocal.err;
  }
  auto stop = std::make_shared<StopSignal>();
  vandrel::Result<std::thread> keepalive = StartKeepalive(conn, stop, options.keepalive, options.start);
  // Without its keepalive the connection ends before it relays anything; closing the stream below
  // ends the remote-to-local task.
  if (!keepalive.err) {
    RelayFromLocal(*conn, *local, clientPort, debug);
    stop->Stop();
    keepalive.value.join();
  }
  closeStream();
  local->Close();
  remoteToLocal.value.join();
  return keepalive.err;
}

}  // namespace stream
