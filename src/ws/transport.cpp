#include "ws/transport.hpp"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

#include "ws/errors.hpp"
#include "ws/proxy.hpp"

namespace ws {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

vandrel::Error FromCode(const error_code& ec) {
  if (ec == asio::error::eof || ec == asio::error::connection_reset || ec == ssl::error::stream_truncated) {
    return EndOfStream();
  }
  if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) return ErrClosed();
  return vandrel::NewError(ec.message());
}

template <class Stream>
class AsioTransport final : public Transport {
 public:
  explicit AsioTransport(std::unique_ptr<ssl::context> tls) : tls_(std::move(tls)), stream_(Make(io_, tls_.get())) {}
  ~AsioTransport() override {
    Close();
    work_.reset();
    if (thread_.joinable()) thread_.join();
  }

  Stream& stream() { return stream_; }
  tcp::socket& socket() {
    if constexpr (std::is_same_v<Stream, tcp::socket>) {
      return stream_;
    } else {
      return stream_.next_layer();
    }
  }
  void Start() {
    thread_ = std::thread([this] { io_.run(); });
  }

  ReadResult ReadSome(char* buffer, size_t size) override {
    std::promise<std::pair<error_code, size_t>> done;
    auto result = done.get_future();
    asio::post(io_, [&] {
      stream_.async_read_some(asio::buffer(buffer, size),
                              [&](const error_code& ec, size_t n) { done.set_value({ec, n}); });
    });
    auto [ec, n] = result.get();
    if (n > 0) return {n, {}};
    return {0, FromCode(ec)};
  }

  vandrel::Error WriteAll(std::string_view bytes) override {
    std::promise<error_code> done;
    auto result = done.get_future();
    asio::post(io_, [&] {
      asio::async_write(stream_, asio::buffer(bytes.data(), bytes.size()),
                        [&](const error_code& ec, size_t) { done.set_value(ec); });
    });
    error_code ec = result.get();
    return ec ? FromCode(ec) : vandrel::Error();
  }

  void Close() override {
    std::lock_guard<std::mutex> lock(close_mu_);
    if (closed_) return;
    closed_ = true;
    auto drop = [this] {
      error_code ignored;
      socket().shutdown(tcp::socket::shutdown_both, ignored);
      socket().close(ignored);
    };
    if (!thread_.joinable()) {
      drop();
      return;
    }
    std::promise<void> done;
    asio::post(io_, [&] {
      drop();
      done.set_value();
    });
    done.get_future().wait();
  }

 private:
  static Stream Make(asio::io_context& io, ssl::context* tls) {
    if constexpr (std::is_same_v<Stream, tcp::socket>) {
      return Stream(io);
    } else {
      return Stream(io, *tls);
    }
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
  std::unique_ptr<ssl::context> tls_;
  Stream stream_;
  std::thread thread_;
  std::mutex close_mu_;
  bool closed_ = false;
};

constexpr size_t kMaxHead = 64 * 1024;

// Reads an HTTP answer head up to its blank line; bytes after it are returned in `rest`.
template <class SyncStream>
vandrel::Error ReadHead(SyncStream& stream, std::string& head, std::string& rest) {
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
    error_code ec;
    const size_t n = stream.read_some(asio::buffer(buffer), ec);
    if (ec) return ec == asio::error::eof ? vandrel::NewError("connection closed before the answer") : FromCode(ec);
    data.append(buffer, n);
  }
}

vandrel::Error Connect(asio::io_context& io, tcp::socket& socket, const std::string& host, int port) {
  const std::string where = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  error_code ec;
  tcp::resolver resolver(io);
  auto endpoints = resolver.resolve(host, std::to_string(port), ec);
  if (ec) return vandrel::NewError("cannot resolve " + host + ": " + ec.message());
  asio::connect(socket, endpoints, ec);
  if (ec) return vandrel::NewError("cannot connect to " + where + ": " + ec.message());
  return {};
}

vandrel::Error Tunnel(tcp::socket& socket, const URL& url, const Proxy& proxy) {
  const std::string target = (url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host) + ":" +
                             std::to_string(url.port);
  std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
  if (!proxy.authorization.empty()) request += "Proxy-Authorization: " + proxy.authorization + "\r\n";
  request += "\r\n";
  error_code ec;
  asio::write(socket, asio::buffer(request), ec);
  if (ec) return vandrel::NewError("proxy: " + ec.message());
  std::string head, rest;
  if (vandrel::Error err = ReadHead(socket, head, rest)) return vandrel::WrapPrefix("proxy", err);
  const std::string status = head.substr(0, head.find("\r\n"));
  const size_t space = status.find(' ');
  if (space == std::string::npos || status.compare(space + 1, 3, "200") != 0 || !rest.empty()) {
    return vandrel::NewError("proxy refused the tunnel: " + (space == std::string::npos ? status : status.substr(space + 1)));
  }
  return {};
}

template <class Stream>
DialResult Finish(std::unique_ptr<AsioTransport<Stream>> transport, const std::string& request,
                  const std::function<vandrel::Error(const std::string&)>& check) {
  error_code ec;
  asio::write(transport->stream(), asio::buffer(request), ec);
  if (ec) return {nullptr, "", vandrel::NewError("websocket handshake: " + ec.message())};
  std::string head, rest;
  if (vandrel::Error err = ReadHead(transport->stream(), head, rest)) {
    return {nullptr, "", vandrel::WrapPrefix("websocket handshake", err)};
  }
  if (vandrel::Error err = check(head)) return {nullptr, "", err};
  transport->Start();
  return {std::move(transport), rest, {}};
}

}  // namespace

DialResult Dial(const URL& url, const std::string& request,
                const std::function<vandrel::Error(const std::string& head)>& check) {
  ProxyResult proxy = ProxyFor(url);
  if (proxy.err) return {nullptr, "", proxy.err};
  auto connect = [&](asio::io_context& io, tcp::socket& socket) -> vandrel::Error {
    if (!proxy.proxy) return Connect(io, socket, url.host, url.port);
    if (vandrel::Error err = Connect(io, socket, proxy.proxy->host, proxy.proxy->port)) return err;
    return Tunnel(socket, url, *proxy.proxy);
  };

  if (!url.Secure()) {
    auto transport = std::make_unique<AsioTransport<tcp::socket>>(nullptr);
    asio::io_context resolverIo;
    if (vandrel::Error err = connect(resolverIo, transport->socket())) return {nullptr, "", err};
    return Finish(std::move(transport), request, check);
  }

  auto tls = std::make_unique<ssl::context>(ssl::context::tls_client);
  error_code ec;
  tls->set_default_verify_paths(ec);
  if (ec) return {nullptr, "", vandrel::NewError("cannot load the trusted certificates: " + ec.message())};
  auto transport = std::make_unique<AsioTransport<ssl::stream<tcp::socket>>>(std::move(tls));
  asio::io_context resolverIo;
  if (vandrel::Error err = connect(resolverIo, transport->socket())) return {nullptr, "", err};
  auto& stream = transport->stream();
  stream.set_verify_mode(ssl::verify_peer);
  stream.set_verify_callback(ssl::host_name_verification(url.host));
  boost::system::error_code notAddress;
  asio::ip::make_address(url.host, notAddress);
  // Server names are for host names only; an address literal is never sent as one.
  if (notAddress && !SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str())) {
    return {nullptr, "", vandrel::NewError("cannot set the TLS server name")};
  }
  stream.handshake(ssl::stream_base::client, ec);
  if (ec) return {nullptr, "", vandrel::NewError("TLS handshake with " + url.Authority() + ": " + ec.message())};
  return Finish(std::move(transport), request, check);
}

}  // namespace ws
