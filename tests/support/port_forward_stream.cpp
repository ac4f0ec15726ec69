#include "port_forward_stream.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace support {

namespace {

int ConnectLocal(unsigned short port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

WsScript PortForwardStream(PortForwardOptions options) {
  return [options](WsSession& s) {
    const int fd = ConnectLocal(options.target);
    if (fd < 0) {
      s.Close(1011, "target unreachable");
      return;
    }
    std::thread back([&] {
      char buffer[16384];
      for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        s.Send(options.textFrames ? 1 : 2, std::string(buffer, static_cast<size_t>(n)));
      }
      s.SendClose(1000, "");
    });
    while (std::optional<WsMessage> message = s.Read()) {
      if (message->opcode != 2) continue;
      if (!SendAll(fd, message->payload)) break;
      if (options.closeFirst) {
        // Let the target's answer come back before the stream ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        s.Close(1000, "");
        break;
      }
    }
    ::shutdown(fd, SHUT_RDWR);
    back.join();
    ::close(fd);
  };
}

void ServePortForward(FakePlatform& platform, const std::string& forwardPath, const std::string& basePath,
                      PortForwardOptions options) {
  auto next = std::make_shared<std::atomic<int>>(0);
  platform.Handle("POST", forwardPath, [&platform, basePath, options, next](const RecordedRequest&) {
    const std::string uri = "/ws/pf/" + std::to_string(++*next);
    platform.Streams().Stream(basePath + uri, PortForwardStream(options));
    return Answer::Json(200, "{\"ws_uri\":\"" + uri + "\",\"port\":8080}");
  });
}

}  // namespace support
