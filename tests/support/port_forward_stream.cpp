/*
 * Bridges a WebSocket session and a TCP connection on 127.0.0.1. The POST handler gives a request
 * its own numbered path, installs a relay script there and answers with that path. In the script,
 * one thread carries the target's bytes to the client while the session's thread carries binary
 * messages to the target.
 */
#include "port_forward_stream.hpp"

#include <atomic>
#include <thread>

#include "tcp_service.hpp"

namespace support {

WsScript PortForwardStream(PortForwardOptions options) {
  return [options](WsSession& s) {
    const vandrel::Socket fd = ConnectLoopback(options.target);
    if (fd == vandrel::kNoSocket) {
      s.Close(1011, "target unreachable");
      return;
    }
    std::thread back([&] {
      char buffer[16384];
      for (;;) {
        const long n = ReadSome(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        s.Send(options.textFrames ? 1 : 2, std::string(buffer, static_cast<size_t>(n)));
      }
      s.SendClose(1000, "");
    });
    while (std::optional<WsMessage> message = s.Read()) {
      if (message->opcode != 2) continue;
      if (!SendAll(fd, message->payload.data(), message->payload.size())) break;
      if (options.closeFirst) {
        // Let the target's answer come back before the stream ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        s.Close(1000, "");
        break;
      }
    }
    // Shutting the socket down wakes the other thread out of its read, so the join can return. The
    // socket is closed after the join because that thread still uses it until then.
    vandrel::ShutdownSocket(fd);
    back.join();
    vandrel::CloseSocket(fd);
  };
}

void ServePortForward(FakePlatform& platform, const std::string& forwardPath, const std::string& basePath,
                      PortForwardOptions options) {
  // The handler outlives this call, so it shares ownership of the counter. The first request gets
  // /ws/pf/1, the second /ws/pf/2.
  auto next = std::make_shared<std::atomic<int>>(0);
  platform.Handle("POST", forwardPath, [&platform, basePath, options, next](const RecordedRequest&) {
    const std::string uri = "/ws/pf/" + std::to_string(++*next);
    platform.Streams().Stream(basePath + uri, PortForwardStream(options));
    return Answer::Json(200, "{\"ws_uri\":\"" + uri + "\",\"port\":8080}");
  });
}

}  // namespace support
