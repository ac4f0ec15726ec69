#include "stream/port_forward_relay.hpp"

#include <thread>

#include "stream/tasks.hpp"

namespace stream {

void Relay(const std::shared_ptr<ws::SafeConn>& conn, const std::function<void()>& closeStream,
           const std::shared_ptr<LocalConn>& local, int clientPort, const std::string& component,
           const RelayOptions& options) {
  const DebugLog& debug = options.debug;
  std::thread remoteToLocal([conn, local, component, debug] {
    ws::ReadResult read;
    for (;;) {
      conn->Conn->ReadMessage(read);
      if (read.err) {
        if (debug) debug(read.err.Message());
        break;
      }
      if (debug) debug("Read " + std::to_string(read.data.size()) + " bytes from remote (" + component + ")");
      if (vandrel::Error err = local->Write(read.data)) {
        if (debug) debug(err.Message());
        break;
      }
    }
    local->Close();
  });
  auto stop = std::make_shared<StopSignal>();
  std::thread keepalive = StartKeepalive(conn, stop, options.keepalive);

  char buffer[1024];
  for (;;) {
    LocalConn::ReadResult read = local->Read(buffer, sizeof buffer);
    if (read.eof || read.err) {
      if (read.err && debug) debug(read.err.Message());
      break;
    }
    if (debug) debug("Read " + std::to_string(read.n) + " bytes from local (client:" + std::to_string(clientPort) + ")");
    if (vandrel::Error err = conn->Write(ws::BinaryMessage, std::string_view(buffer, read.n))) {
      if (debug) debug(err.Message());
      break;
    }
  }
  stop->Stop();
  keepalive.join();
  closeStream();
  local->Close();
  remoteToLocal.join();
}

}  // namespace stream
