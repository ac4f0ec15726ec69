/*
 * Takes one request head per connection, records it under mu_, connects to the fixed target port
 * and then relays bytes both ways until either side ends. A CONNECT is answered by the proxy
 * itself; a request in absolute form is rewritten by OriginForm and sent on, and its answer comes
 * back through the relay.
 */
#include "connect_proxy.hpp"

#include <algorithm>
#include <cctype>

namespace support {

namespace {

// `head` of a request in absolute form as its origin gets it; empty for a head in another form.
std::string OriginForm(const std::string& head) {
  const std::string line = head.substr(0, head.find("\r\n"));
  const size_t space = line.find(' ');
  const size_t version = line.rfind(' ');
  const size_t scheme = line.find("://");
  if (space == std::string::npos || scheme == std::string::npos || scheme > version) return "";
  const size_t path = std::min(line.find('/', scheme + 3), version);
  const std::string target = path < version ? line.substr(path, version - path) : "/";
  std::string out = line.substr(0, space + 1) + target + line.substr(version) + "\r\nConnection: close\r\n";
  for (size_t pos = line.size() + 2; pos < head.size();) {
    const size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) break;
    const std::string field = head.substr(pos, end - pos);
    pos = end + 2;
    if (field.empty()) break;
    std::string name = field.substr(0, field.find(':'));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The client's own connection fields are dropped because "Connection: close" already stands
    // after the request line.
    if (name != "connection" && name != "proxy-connection") out += field + "\r\n";
  }
  return out + "\r\n";
}

}  // namespace

ConnectProxy::ConnectProxy(unsigned short target) : target_(target), service_([this](int fd) { Serve(fd); }) {}

std::vector<std::string> ConnectProxy::Heads() const {
  std::lock_guard<std::mutex> lock(mu_);
  return heads_;
}

void ConnectProxy::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  heads_.clear();
}

void ConnectProxy::Serve(vandrel::Socket client) {
  // Read byte by byte so that nothing past the blank line is taken: a body or the tunnel's first
  // bytes stay in the socket for the relay.
  std::string head;
  char c;
  while (head.find("\r\n\r\n") == std::string::npos && ReadSome(client, &c, 1) == 1) head += c;
  {
    std::lock_guard<std::mutex> lock(mu_);
    heads_.push_back(head);
  }
  const bool tunnel = head.rfind("CONNECT ", 0) == 0;
  const std::string forwarded = tunnel ? "" : OriginForm(head);
  const vandrel::Socket upstream = tunnel || !forwarded.empty() ? ConnectLoopback(target_) : vandrel::kNoSocket;
  if (upstream == vandrel::kNoSocket || tunnel) {
    const std::string answer = upstream != vandrel::kNoSocket ? "HTTP/1.1 200 Connection established\r\n\r\n" : "HTTP/1.1 502 Bad Gateway\r\n\r\n";
    SendAll(client, answer.data(), answer.size());
    if (upstream == vandrel::kNoSocket) return;
  } else if (!SendAll(upstream, forwarded.data(), forwarded.size())) {
    vandrel::CloseSocket(upstream);
    return;
  }
  service_.Track(upstream);
  pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
  char buffer[16384];
  for (bool open = true; open && vandrel::PollSockets(fds, 2, -1) > 0;) {
    for (int i = 0; i < 2 && open; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const long n = ReadSome(fds[i].fd, buffer, sizeof buffer);
      // What one side sends goes to the other; an end or a failure on either side ends both.
      open = n > 0 && SendAll(fds[1 - i].fd, buffer, static_cast<size_t>(n));
    }
  }
  // Forgotten before it is closed, while the number still belongs to this connection.
  service_.Forget(upstream);
  vandrel::ShutdownSocket(upstream);
  vandrel::CloseSocket(upstream);
}

}  // namespace support
