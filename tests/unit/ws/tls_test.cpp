// Secure streams: the server must prove it is the host the address names.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdlib>
#include <optional>
#include <thread>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/tls_cert.hpp"
#include "ws/safe_conn.hpp"

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

// One TLS WebSocket session on 127.0.0.1 that echoes one message.
class TlsEcho {
 public:
  TlsEcho(const std::string& subjectAltName, const std::string& pemPath) : tls_(asio::ssl::context::tls_server) {
    support::SelfSigned(tls_, subjectAltName, pemPath);
    thread_ = std::thread([this] {
      websocket::stream<asio::ssl::stream<asio::ip::tcp::socket>> ws(io_, tls_);
      boost::system::error_code ec;
      acceptor_.accept(boost::beast::get_lowest_layer(ws), ec);
      if (ec) return;
      ws.next_layer().handshake(asio::ssl::stream_base::server, ec);
      if (!ec) ws.accept(ec);
      boost::beast::flat_buffer buffer;
      if (!ec) ws.read(buffer, ec);
      if (!ec) ws.write(buffer.data(), ec);
      if (!ec) ws.read(buffer, ec);
    });
  }
  ~TlsEcho() {
    boost::system::error_code ec;
    acceptor_.close(ec);
    thread_.join();
  }
  std::string Url() const { return "wss://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/s"; }

 private:
  asio::io_context io_;
  asio::ssl::context tls_;
  asio::ip::tcp::acceptor acceptor_{io_, {asio::ip::make_address("127.0.0.1"), 0}};
  std::thread thread_;
};

// Points the default trust store at `pem` for one test.
class TrustOnly {
 public:
  explicit TrustOnly(const std::string& pem) : trust_("SSL_CERT_FILE", pem) {}

 private:
  support::ScopedEnv trust_;
};

TEST(SecureStream, ServersThatCannotProveTheirNameAreRefused) {
  struct Case {
    const char* name;
    const char* subjectAltName;
    bool trusted;
  };
  for (const Case& c : {Case{"untrusted", "IP:127.0.0.1", false}, Case{"trusted for another name", "DNS:localhost", true}}) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    TlsEcho server(c.subjectAltName, dir / "ca.pem");
    std::optional<TrustOnly> trust;
    if (c.trusted) trust.emplace(dir / "ca.pem");
    ws::RoundTripResult dialed = ws::RoundTrip(ws::ParseURL(server.Url()).value);
    ASSERT_TRUE(dialed.err);
    EXPECT_NE(dialed.err.Message().find("certificate"), std::string::npos) << dialed.err.Message();
    EXPECT_FALSE(dialed.conn);
  }
}

TEST(SecureStream, TrustedServerCarriesTheStream) {
  support::TempDir dir;
  TlsEcho server("IP:127.0.0.1", dir / "ca.pem");
  TrustOnly trust(dir / "ca.pem");
  ws::RoundTripResult dialed = ws::RoundTrip(ws::ParseURL(server.Url()).value);
  ASSERT_FALSE(dialed.err) << dialed.err.Message();
  ASSERT_FALSE(dialed.conn->Write(ws::BinaryMessage, "secret"));
  ws::ReadResult echoed = dialed.conn->Conn->ReadMessage();
  EXPECT_EQ(echoed.data, "secret");
  dialed.close();
}

}  // namespace
