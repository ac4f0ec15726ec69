#include "connect_proxy.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

ConnectProxy::ConnectProxy(unsigned short target) : target_(target), service_([this](int fd) { Serve(fd); }) {}

std::vector<std::string> ConnectProxy::Heads() const {
  std::lock_guard<std::mutex> lock(mu_);
  return heads_;
}

void ConnectProxy::Serve(int client) {
  std::string head;
  char c;
  while (head.find("\r\n\r\n") == std::string::npos && ::read(client, &c, 1) == 1) head += c;
  {
    std::lock_guard<std::mutex> lock(mu_);
    heads_.push_back(head);
  }
  const int upstream = head.rfind("CONNECT ", 0) == 0 ? ConnectLoopback(target_) : -1;
  const std::string answer = upstream >= 0 ? "HTTP/1.1 200 Connection established\r\n\r\n" : "HTTP/1.1 502 Bad Gateway\r\n\r\n";
  SendAll(client, answer.data(), answer.size());
  if (upstream < 0) return;
  service_.Track(upstream);
  pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
  char buffer[16384];
  for (bool open = true; open && ::poll(fds, 2, -1) > 0;) {
    for (int i = 0; i < 2 && open; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      open = n > 0 && SendAll(fds[1 - i].fd, buffer, static_cast<size_t>(n));
    }
  }
  service_.Forget(upstream);
  ::shutdown(upstream, SHUT_RDWR);
  ::close(upstream);
}

}  // namespace support
