#include "echo_server.hpp"

#include <unistd.h>

namespace support {

EchoServer::EchoServer()
    : service_([](int fd) {
        char buffer[16384];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
          if (!SendAll(fd, buffer, static_cast<size_t>(n))) break;
        }
      }) {}

}  // namespace support
