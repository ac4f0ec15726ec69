#include "stream/port_forward_relay.hpp"

#include <thread>

#include "stream/tasks.hpp"
#include "message/printers.hpp"

namespace stream {

void Relay(const std::shared_ptr<ws::SafeConn>& conn, const std::function<void()>& closeStream,
           const std::shared_ptr<LocalConn>& local, int clientPort, const std::string& component,
           const RelayOptions& options) {
  std::thread remoteToLocal([conn, local, component] {
    for (;;) {
      ws::ReadResult read = conn->Conn->ReadMessage();
      if (read.err) {
        message::Debug(read.err.Message());
        break;
      }
      message::Debug("Read", read.data.size(), "bytes from remote (" + component + ")");
      if (vandrel::Error err = local->Write(read.data)) {
        message::Debug(err.Message());
        break;
      }
    }
    local->Close();
  });
  auto stop = std::make_shared<StopSignal>();
  StartKeepalive(conn, stop, options.keepalive);

  char buffer[1024];
  for (;;) {
    LocalConn::ReadResult read = local->Read(buffer, sizeof buffer);
    if (read.eof || read.err) {
      if (read.err) message::Debug(read.err.Message());
      break;
    }
    message::Debug("Read", read.n, "bytes from local (client:" + std::to_string(clientPort) + ")");
    if (vandrel::Error err = conn->Write(ws::BinaryMessage, std::string_view(buffer, read.n))) {
      message::Debug(err.Message());
      break;
    }
  }
  stop->Stop();
  closeStream();
  local->Close();
  remoteToLocal.join();
}

}  // namespace stream
