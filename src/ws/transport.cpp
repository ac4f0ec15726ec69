#include "ws/transport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "internal/version/version.hpp"
#include "vandrel/curl_rules.hpp"
#include "ws/errors.hpp"

namespace ws {

namespace {

// A stream's connection as curl opened it: through the proxy, the tunnel and, for "wss", TLS
// with the peer verified, by the rules of every other connection of the program. The easy handle
// owns the socket and lives as long as the transport. Each curl call holds the lock, since one
// handle serves the reader and the writer; waits for the socket happen outside it.
class CurlTransport final : public Transport {
 public:
  CurlTransport() : handle_(curl_easy_init()) {
    if (handle_ != nullptr) curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, message_);
  }
  ~CurlTransport() override {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
  }

  // Connects to `url`'s origin within `limit`: the connection, the proxy's tunnel and the TLS
  // handshake together, as before any upgrade request.
  vandrel::Error Open(const URL& url, std::chrono::milliseconds limit) {
    if (handle_ == nullptr) return vandrel::NewError("cannot create a stream handle");
    const std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    const std::string where = host + ":" + std::to_string(url.port);
    // The scheme the REST client uses for the same origin chooses the proxy variable.
    const std::string origin = (url.Secure() ? "https://" : "http://") + where + "/";
    curl_easy_setopt(handle_, CURLOPT_URL, origin.c_str());
    vandrel::ApplyConnectionRules(handle_);
    curl_easy_setopt(handle_, CURLOPT_CONNECT_ONLY, 1L);
    // Through an HTTP proxy even a plain stream goes in a tunnel, so that the upgrade reaches
    // the platform as sent.
    curl_easy_setopt(handle_, CURLOPT_HTTPPROXYTUNNEL, 1L);
    // The upgrade request is HTTP/1.1: nothing else is offered during the TLS handshake.
    curl_easy_setopt(handle_, CURLOPT_SSL_ENABLE_ALPN, 0L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limit.count()));
    // Small frames (keystrokes, keepalives) go out at once.
    curl_easy_setopt(handle_, CURLOPT_TCP_NODELAY, 1L);
    const CURLcode rc = curl_easy_perform(handle_);
    if (rc == CURLE_OPERATION_TIMEDOUT) return vandrel::NewError("cannot connect to " + where + ": " + ErrTimedOut().Message());
    if (rc != CURLE_OK) return vandrel::CurlError(rc, message_);
    curl_socket_t fd = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle_, CURLINFO_ACTIVESOCKET, &fd) != CURLE_OK || fd == CURL_SOCKET_BAD) {
      return vandrel::NewError("cannot connect to " + where + ": no socket");
    }
    fd_ = fd;
    return {};
  }

  vandrel::Result<size_t> ReadSome(char* buffer, size_t size, Deadline deadline) override {
    for (;;) {
      size_t n = 0;
      vandrel::Error err;
      const CURLcode rc = Locked([&] { return curl_easy_recv(handle_, buffer, size, &n); }, err);
      if (rc == CURLE_OK) return n > 0 ? vandrel::Result<size_t>{n, {}} : vandrel::Result<size_t>{0, EndOfStream()};
      // A connection that breaks off, as one that ends, is the end of the stream.
      if (rc == CURLE_RECV_ERROR) return {0, EndOfStream()};
      if (rc != CURLE_AGAIN) return {0, err};
      if (vandrel::Error err = Pause(POLLIN, deadline)) return {0, err};
    }
  }

  vandrel::Error Write(std::string_view head, std::string_view body, Deadline deadline) override {
    // One TLS record for the frame: a header beside its payload goes as it lies.
    std::string_view bytes;
    if (head.data() + head.size() == body.data()) {
      bytes = std::string_view(head.data(), head.size() + body.size());
    } else {
      joined_.assign(head);
      joined_.append(body);
      bytes = joined_;
    }
    while (!bytes.empty()) {
      size_t n = 0;
      vandrel::Error err;
      const CURLcode rc = Locked([&] { return curl_easy_send(handle_, bytes.data(), bytes.size(), &n); }, err);
      if (rc == CURLE_OK) {
        bytes.remove_prefix(n);
        continue;
      }
      if (rc != CURLE_AGAIN) return err;
      if (vandrel::Error err = Pause(POLLOUT, deadline)) return err;
    }
    return {};
  }

  void Close() override {
    // The socket stays curl's until the destructor, so no task reaches a later socket under it.
    if (!closed_.exchange(true)) vandrel::ShutdownSocket(fd_);
  }

 private:
  // One curl call under the lock; a failure's text is taken while the message is still its own.
  template <class Call>
  CURLcode Locked(Call call, vandrel::Error& err) {
    std::lock_guard<std::mutex> lock(mu_);
    message_[0] = '\0';
    const CURLcode rc = call();
    if (rc != CURLE_OK && rc != CURLE_AGAIN) err = vandrel::CurlError(rc, message_);
    return rc;
  }

  // Waits for the socket; a wait is cut short now and then so that bytes another task's call took
  // into the TLS session are never waited for on the socket.
  vandrel::Error Pause(short events, Deadline deadline) {
    const Deadline recheck = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    vandrel::Error err = Await(fd_, events, std::min(deadline, recheck));
    if (err.Is(ErrTimedOut()) && deadline > recheck) return {};
    return err;
  }

  CURL* handle_;
  vandrel::Socket fd_ = vandrel::kNoSocket;
  char message_[CURL_ERROR_SIZE] = {0};  // curl's, under the lock
  std::mutex mu_;
  std::atomic<bool> closed_{false};
  std::string joined_;  // guarded by the connection's write lock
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

}  // namespace

DialResult Dial(const URL& url, const std::string& request,
                const std::function<vandrel::Error(const std::string& head)>& check) {
  auto transport = std::make_unique<CurlTransport>();
  if (vandrel::Error err = transport->Open(url, version::StreamHandshakeLimit())) return {nullptr, "", err};

  const Deadline answered = std::chrono::steady_clock::now() + version::StreamHandshakeLimit();
  if (vandrel::Error err = transport->Write(request, {}, answered)) {
    return {nullptr, "", vandrel::WrapPrefix("websocket handshake", err)};
  }
  std::string head, rest;
  if (vandrel::Error err = ReadHead(*transport, answered, head, rest)) {
    return {nullptr, "", vandrel::WrapPrefix("websocket handshake", err)};
  }
  if (vandrel::Error err = check(head)) return {nullptr, "", err};
  return {std::move(transport), rest, {}};
}

}  // namespace ws
