/*
 * Accepts loopback connections on one thread and serves each on a thread of its own, reading
 * requests and writing what respond_ returns until the client, closing_ or Stop() ends the
 * exchange. Start() runs the accept loop, which lists each socket in open_ and hands it to
 * Serve(); that sets up TLS if asked and runs ServeRequests() over the plain or encrypted stream.
 * mu_ guards open_ and threads_, and stopping_ tells the threads to finish.
 */
#include "http_server.hpp"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "tls_cert.hpp"
#include "upgrade.hpp"

namespace support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct HttpServer::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::unique_ptr<asio::ssl::context> tls;
};

HttpServer::HttpServer(Respond respond) : respond_(std::move(respond)), impl_(std::make_unique<Impl>()) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::UseTls(const std::string& pemPath) {
  impl_->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
  SelfSigned(*impl_->tls, "IP:127.0.0.1", pemPath);
}

bool HttpServer::Tls() const { return impl_->tls != nullptr; }

void HttpServer::Start(unsigned short port) {
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  port_ = impl_->acceptor.local_endpoint().port();
  acceptor_ = std::thread([this] {
    // The seam's accept, which Stop() can wake on every system; the socket goes to its own thread's
    // I/O context.
    while (!stopping_) {
      const vandrel::Socket fd = vandrel::AcceptSocket(impl_->acceptor.native_handle(), nullptr, nullptr);
      if (fd == vandrel::kNoSocket) break;
      if (stopping_) {
        vandrel::CloseSocket(fd);
        break;
      }
      ++connections_;
      // Held until the thread is stored, so Serve(), which takes mu_ first, cannot run ahead of
      // its socket's entry in open_.
      std::lock_guard<std::mutex> lock(mu_);
      open_.push_back(fd);
      threads_.emplace_back([this, fd] { Serve(fd); });
    }
  });
}

// Does nothing before Start() or on a second call, since acceptor_ is not joinable then. Shutting
// the listed sockets down wakes threads blocked in a read or write.
void HttpServer::Stop() {
  if (!acceptor_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Set under mu_ so that WaitOrStop() cannot miss the notification between testing the flag and
    // going to sleep.
    stopping_ = true;
    for (vandrel::Socket fd : open_) vandrel::ShutdownSocket(fd);
  }
  stopped_.notify_all();
  vandrel::StopListening(impl_->acceptor.native_handle());
  acceptor_.join();
  // With the acceptor joined, no thread can be added any more. The joins run without mu_, because
  // each Serve() needs it to finish.
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mu_);
    threads.swap(threads_);
  }
  for (std::thread& t : threads) t.join();
  boost::system::error_code ec;
  impl_->acceptor.close(ec);
}

bool HttpServer::WaitOrStop(std::chrono::milliseconds delay) {
  std::unique_lock<std::mutex> lock(mu_);
  return stopped_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

void HttpServer::Serve(vandrel::Socket fd) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Stop() may have run between accept and here; it only shuts down sockets it knew of.
    if (stopping_) vandrel::ShutdownSocket(fd);
  }
  asio::io_context io;
  tcp::socket socket(io, tcp::v4(), fd);
  if (impl_->tls) {
    asio::ssl::stream<tcp::socket&> stream(socket, *impl_->tls);
    boost::system::error_code ec;
    stream.handshake(asio::ssl::stream_base::server, ec);
    if (!ec) {
      ++handshakes_;
      if (SSL_session_reused(stream.native_handle())) ++resumed_;
      ServeRequests(stream, socket);
    }
  } else {
    ServeRequests(socket, socket);
  }
  boost::system::error_code ec;
  socket.shutdown(tcp::socket::shutdown_both, ec);
  std::lock_guard<std::mutex> lock(mu_);
  // Taken off the list before the close, under the same lock: the system may reuse the number at
  // once, and Stop() must not shut down a stranger's socket.
  open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
  socket.close(ec);
}

template <class Stream, class Socket>
void HttpServer::ServeRequests(Stream& stream, Socket& socket) {
  // Outlives the single request, since a read may already take in bytes of the next one.
  beast::flat_buffer buffer;
  for (bool answered = false;; answered = true) {
    http::request_parser<http::string_body> parser;
    // 64 << 20 is 67108864 bytes; a larger body makes the read fail and ends the connection
    // unanswered.
    parser.body_limit(64 << 20);
    boost::system::error_code ec;
    http::read(stream, buffer, parser, ec);
    if (ec || (answered && closing_ == Closing::AtNextRequest)) break;
    http::request<http::string_body> req = parser.release();
    RecordedRequest recorded;
    recorded.method = std::string(req.method_string());
    recorded.target = std::string(req.target());
    // "/a?b=1" gives "/a"; without a "?", find returns npos and substr keeps the whole target.
    recorded.path = recorded.target.substr(0, recorded.target.find('?'));
    for (const auto& field : req) {
      recorded.headers.push_back({std::string(field.name_string()), std::string(field.value())});
    }
    recorded.body = req.body();
    // Only the plain stream has the same type as the socket, so the TLS instance compiles without
    // the upgrade branch.
    if constexpr (std::is_same_v<Stream, Socket>) {
      if (upgrade_ && beast::websocket::is_upgrade(req)) {
        Upgrade taken{socket, req};
        if (upgrade_(recorded, taken)) break;
      }
    }
    Answer answer = respond_(recorded);
    if (answer.delay.count() > 0 && WaitOrStop(answer.delay)) break;

    http::response<http::string_body> res(static_cast<http::status>(answer.status), 11);
    if (!answer.reason.empty()) res.reason(answer.reason);
    for (const auto& h : answer.headers) {
      // prepare_payload() sets the length from the body, so a scripted Content-Length is dropped.
      if (!beast::iequals(h.name, "Content-Length")) res.insert(h.name, h.value);
    }
    res.body() = answer.body;
    res.keep_alive(req.keep_alive());
    res.prepare_payload();
    http::write(stream, res, ec);
    if (ec || !req.keep_alive() || closing_ == Closing::AfterAnswer) break;
  }
}

}  // namespace support
