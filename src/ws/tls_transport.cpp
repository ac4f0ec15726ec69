#include "ws/tls_transport.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <atomic>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "vandrel/trust_store.hpp"
#include "ws/errors.hpp"

namespace ws {

namespace {

// The text of the failure OpenSSL queued on this thread, with the certificate check's reason.
std::string FailureText(SSL* ssl, unsigned long code) {
  if (code == 0) return errno != 0 ? std::strerror(errno) : "connection closed";
  const char* reason = ERR_reason_error_string(code);
  std::string text = reason ? reason : "TLS error " + std::to_string(code);
  if (ERR_GET_REASON(code) == SSL_R_CERTIFICATE_VERIFY_FAILED) {
    text += std::string(": ") + X509_verify_cert_error_string(SSL_get_verify_result(ssl));
  }
  return text;
}

bool IsAddress(const std::string& host) {
  unsigned char raw[16];
  return ::inet_pton(AF_INET, host.c_str(), raw) == 1 || ::inet_pton(AF_INET6, host.c_str(), raw) == 1;
}

// The socket stays non-blocking: a reader waits outside the lock, so that a writer can get to
// the session meanwhile; each OpenSSL call holds the lock, since one session serves both.
class TlsTransport final : public Transport {
 public:
  TlsTransport(int fd, SSL_CTX* ctx, SSL* ssl) : fd_(fd), ctx_(ctx), ssl_(ssl) {}
  ~TlsTransport() override {
    SSL_free(ssl_);
    SSL_CTX_free(ctx_);
    ::close(fd_);
  }

  // One step of an OpenSSL call; false when it failed for good (`err` says why).
  template <class Call>
  bool Step(Call call, int& result, Deadline deadline, vandrel::Error& err) {
    int failure;
    unsigned long code = 0;
    {
      std::lock_guard<std::mutex> lock(mu_);
      ERR_clear_error();
      errno = 0;
      result = call(ssl_);
      failure = result > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, result);
      if (failure == SSL_ERROR_SSL || failure == SSL_ERROR_SYSCALL) code = ERR_peek_last_error();
    }
    if (failure == SSL_ERROR_NONE) return true;
    if (failure == SSL_ERROR_WANT_READ || failure == SSL_ERROR_WANT_WRITE) {
      err = Pause(failure == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline);
      result = 0;
      return !err;
    }
    const bool ended = failure == SSL_ERROR_ZERO_RETURN ||
                       (failure == SSL_ERROR_SYSCALL && (code == 0 && (errno == 0 || errno == ECONNRESET || errno == EPIPE))) ||
                       (code != 0 && ERR_GET_REASON(code) == SSL_R_UNEXPECTED_EOF_WHILE_READING);
    err = ended ? EndOfStream() : vandrel::NewError(FailureText(ssl_, code));
    return false;
  }

  vandrel::Error Handshake(const URL& url, Deadline deadline) {
    for (;;) {
      int result = 0;
      vandrel::Error err;
      if (!Step([](SSL* s) { return SSL_connect(s); }, result, deadline, err) || err) {
        if (err.Is(EndOfStream())) err = vandrel::NewError("connection closed");
        return vandrel::WrapPrefix("TLS handshake with " + url.Authority(), err);
      }
      if (result > 0) return {};
    }
  }

  vandrel::Result<size_t> ReadSome(char* buffer, size_t size, Deadline deadline) override {
    const int want = static_cast<int>(std::min<size_t>(size, 1 << 30));
    for (;;) {
      int result = 0;
      vandrel::Error err;
      if (!Step([&](SSL* s) { return SSL_read(s, buffer, want); }, result, deadline, err)) return {0, err};
      if (result > 0) return {static_cast<size_t>(result), {}};
    }
  }

  vandrel::Error Write(std::string_view head, std::string_view body, Deadline deadline) override {
    // One record for the frame: a header beside its payload goes as it lies.
    std::string_view bytes;
    if (head.data() + head.size() == body.data()) {
      bytes = std::string_view(head.data(), head.size() + body.size());
    } else {
      joined_.assign(head);
      joined_.append(body);
      bytes = joined_;
    }
    if (bytes.empty()) return {};
    for (;;) {
      int result = 0;
      vandrel::Error err;
      const int size = static_cast<int>(bytes.size());
      if (!Step([&](SSL* s) { return SSL_write(s, bytes.data(), size); }, result, deadline, err)) return err;
      if (result > 0) return {};
    }
  }

  void Close() override {
    if (!closed_.exchange(true)) ::shutdown(fd_, SHUT_RDWR);
  }

 private:
  // Waits for the socket; a wait is cut short now and then so that bytes another task's call took
  // into the session are never waited for on the socket.
  vandrel::Error Pause(short events, Deadline deadline) {
    const Deadline recheck = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    vandrel::Error err = Await(fd_, events, std::min(deadline, recheck));
    if (err.Is(ErrTimedOut()) && deadline > recheck) return {};
    return err;
  }

  int fd_;
  SSL_CTX* ctx_;
  SSL* ssl_;
  std::mutex mu_;
  std::atomic<bool> closed_{false};
  std::string joined_;  // guarded by the connection's write lock
};

}  // namespace

vandrel::Result<std::unique_ptr<Transport>> StartTls(int fd, const URL& url, Deadline deadline) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (ctx == nullptr) {
    ::close(fd);
    return {nullptr, vandrel::NewError("cannot start TLS")};
  }
  const vandrel::TrustStore trust = vandrel::TrustedCertificates();
  if ((!trust.file.empty() || !trust.folder.empty()) &&
      SSL_CTX_load_verify_locations(ctx, trust.file.empty() ? nullptr : trust.file.c_str(),
                                    trust.folder.empty() ? nullptr : trust.folder.c_str()) != 1) {
    SSL_CTX_free(ctx);
    ::close(fd);
    return {nullptr, vandrel::NewError("cannot load the trusted certificates")};
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  SSL* ssl = SSL_new(ctx);
  if (ssl == nullptr) {
    SSL_CTX_free(ctx);
    ::close(fd);
    return {nullptr, vandrel::NewError("cannot start TLS")};
  }
  auto transport = std::make_unique<TlsTransport>(fd, ctx, ssl);
  SSL_set_fd(ssl, fd);
  // Server names are for host names only; an address literal is checked as an address.
  const bool named = !IsAddress(url.host);
  const bool set = named ? SSL_set_tlsext_host_name(ssl, url.host.c_str()) == 1 && SSL_set1_host(ssl, url.host.c_str()) == 1
                         : X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), url.host.c_str()) == 1;
  if (!set) return {nullptr, vandrel::NewError("cannot set the TLS server name")};
  if (vandrel::Error err = transport->Handshake(url, deadline)) return {nullptr, err};
  return {std::move(transport), {}};
}

}  // namespace ws
