#include "tls_front.hpp"

#include <openssl/ssl.h>

#include <utility>

#include "tls_cert.hpp"

namespace support {

namespace {

// Relays between the TLS connection of `client` and the plain `upstream` until either ends.
void Relay(SSL* tls, vandrel::Socket client, vandrel::Socket upstream) {
  pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
  char buffer[16384];
  for (bool open = true; open && vandrel::PollSockets(fds, 2, -1) > 0;) {
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      // A record larger than the buffer leaves the rest of its text with TLS, where poll sees none.
      do {
        const int n = SSL_read(tls, buffer, sizeof buffer);
        open = n > 0 && SendAll(upstream, buffer, static_cast<size_t>(n));
      } while (open && SSL_pending(tls) > 0);
    }
    if (open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      const long n = ReadSome(upstream, buffer, sizeof buffer);
      open = n > 0 && SSL_write(tls, buffer, static_cast<int>(n)) == n;
    }
  }
}

}  // namespace

TlsFront::TlsFront(unsigned short target, const std::string& pemPath, std::set<int> untrusted)
    : target_(target),
      untrusted_(std::move(untrusted)),
      trusted_(boost::asio::ssl::context::tls_server),
      stranger_(boost::asio::ssl::context::tls_server),
      service_([this](vandrel::Socket fd) { Serve(fd); }) {
  SelfSigned(trusted_, "IP:127.0.0.1", pemPath);
  SelfSigned(stranger_, "IP:127.0.0.1");
}

void TlsFront::Serve(vandrel::Socket client) {
  SSL* tls = SSL_new((untrusted_.count(++served_) > 0 ? stranger_ : trusted_).native_handle());
  SSL_set_fd(tls, static_cast<int>(client));
  // A client that refuses the certificate ends the handshake, and nothing reaches the server.
  const vandrel::Socket upstream = SSL_accept(tls) == 1 ? ConnectLoopback(target_) : vandrel::kNoSocket;
  if (upstream != vandrel::kNoSocket) {
    service_.Track(upstream);
    Relay(tls, client, upstream);
    service_.Forget(upstream);
    vandrel::ShutdownSocket(upstream);
    vandrel::CloseSocket(upstream);
  }
  SSL_free(tls);
}

}  // namespace support
