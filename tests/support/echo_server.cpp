/*
 * Sends each chunk back before reading the next, until the peer ends or a send fails.
 */
#include "echo_server.hpp"

namespace support {

EchoServer::EchoServer()
    : service_([](vandrel::Socket fd) {
        char buffer[16384];
        for (long n; (n = ReadSome(fd, buffer, sizeof buffer)) > 0;) {
          if (!SendAll(fd, buffer, static_cast<size_t>(n))) break;
        }
      }) {}

}  // namespace support
