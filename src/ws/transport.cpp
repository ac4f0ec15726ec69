#include "ws/transport.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "ws/errors.hpp"
#include "ws/proxy.hpp"
#include "ws/tls_transport.hpp"

namespace ws {

namespace {

class PlainTransport final : public Transport {
 public:
  explicit PlainTransport(int fd) : fd_(fd) {}
  ~PlainTransport() override {
    if (fd_ >= 0) ::close(fd_);
  }

  vandrel::Result<size_t> ReadSome(char* buffer, size_t size, Deadline deadline) override {
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, size, 0);
      if (n > 0) return {static_cast<size_t>(n), {}};
      if (n == 0 || errno == ECONNRESET) return {0, EndOfStream()};
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, SystemError("read")};
      if (vandrel::Error err = Await(fd_, POLLIN, deadline)) return {0, err};
    }
  }

  vandrel::Error Write(std::string_view head, std::string_view body, Deadline deadline) override {
    iovec parts[2] = {{const_cast<char*>(head.data()), head.size()}, {const_cast<char*>(body.data()), body.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    while (message.msg_iovlen > 0) {
      ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return SystemError("write");
        if (vandrel::Error err = Await(fd_, POLLOUT, deadline)) return err;
        continue;
      }
      while (message.msg_iovlen > 0 && static_cast<size_t>(n) >= message.msg_iov->iov_len) {
        n -= static_cast<ssize_t>(message.msg_iov->iov_len);
        ++message.msg_iov;
        --message.msg_iovlen;
      }
      if (message.msg_iovlen > 0) {
        message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + n;
        message.msg_iov->iov_len -= static_cast<size_t>(n);
      }
    }
    return {};
  }

  void Close() override {
    // The number stays taken until the destructor, so no task reaches a later socket under it.
    if (!closed_.exchange(true)) ::shutdown(fd_, SHUT_RDWR);
  }

  // An open stream blocks in the calls themselves: no wait before each read.
  void Opened() override { ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK); }

  // Hands the socket over to TLS.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
  std::atomic<bool> closed_{false};
};

constexpr size_t kMaxHead = 64 * 1024;

// Reads an HTTP answer head up to its blank line; bytes after it are returned in `rest`.
vandrel::Error ReadHead(Transport& stream, Deadline deadline, std::string& head, std::string& rest) {
  std::string data;
  char buffer[4096];
  for (;;) {
    const size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
      head = data.substr(0, end + 4);
      rest = data.substr(end + 4);
      return {};
    }
    if (data.size() > kMaxHead) return vandrel::NewError("answer head too large");
    vandrel::Result<size_t> got = stream.ReadSome(buffer, sizeof buffer, deadline);
    if (got.err.Is(EndOfStream())) return vandrel::NewError("connection closed before the answer");
    if (got.err) return got.err;
    data.append(buffer, got.value);
  }
}

vandrel::Error Tunnel(Transport& stream, Deadline deadline, const URL& url, const Proxy& proxy) {
  const std::string target = (url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host) + ":" +
                             std::to_string(url.port);
  std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
  if (!proxy.authorization.empty()) request += "Proxy-Authorization: " + proxy.authorization + "\r\n";
  request += "\r\n";
  if (vandrel::Error err = stream.Write(request, {}, deadline)) return vandrel::WrapPrefix("proxy", err);
  std::string head, rest;
  if (vandrel::Error err = ReadHead(stream, deadline, head, rest)) return vandrel::WrapPrefix("proxy", err);
  const std::string status = head.substr(0, head.find("\r\n"));
  const size_t space = status.find(' ');
  if (space == std::string::npos || status.compare(space + 1, 3, "200") != 0 || !rest.empty()) {
    return vandrel::NewError("proxy refused the tunnel: " + (space == std::string::npos ? status : status.substr(space + 1)));
  }
  return {};
}

}  // namespace

DialResult Dial(const URL& url, const std::string& request,
                const std::function<vandrel::Error(const std::string& head)>& check) {
  vandrel::Result<std::optional<Proxy>> proxy = ProxyFor(url);
  if (proxy.err) return {nullptr, "", proxy.err};
  const Deadline connected = std::chrono::steady_clock::now() + HandshakeLimit();
  vandrel::Result<int> tcp = proxy.value ? ConnectTcp(proxy.value->host, proxy.value->port, connected)
                                  : ConnectTcp(url.host, url.port, connected);
  if (tcp.err) return {nullptr, "", tcp.err};
  auto plain = std::make_unique<PlainTransport>(tcp.value);
  if (proxy.value) {
    if (vandrel::Error err = Tunnel(*plain, connected, url, *proxy.value)) return {nullptr, "", err};
  }
  std::unique_ptr<Transport> transport;
  if (url.Secure()) {
    vandrel::Result<std::unique_ptr<Transport>> tls = StartTls(plain->Release(), url, connected);
    if (tls.err) return {nullptr, "", tls.err};
    transport = std::move(tls.value);
  } else {
    transport = std::move(plain);
  }

  const Deadline answered = std::chrono::steady_clock::now() + HandshakeLimit();
  if (vandrel::Error err = transport->Write(request, {}, answered)) {
    return {nullptr, "", vandrel::WrapPrefix("websocket handshake", err)};
  }
  std::string head, rest;
  if (vandrel::Error err = ReadHead(*transport, answered, head, rest)) {
    return {nullptr, "", vandrel::WrapPrefix("websocket handshake", err)};
  }
  if (vandrel::Error err = check(head)) return {nullptr, "", err};
  transport->Opened();
  return {std::move(transport), rest, {}};
}

}  // namespace ws
