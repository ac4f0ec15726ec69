// What the transport takes from its surroundings: proxies from the standard variables, and TLS
// peers that must prove who they are.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <cstdlib>
#include <thread>

#include "support/fake_platform.hpp"
#include "support/scoped_env.hpp"
#include "support/tls_cert.hpp"
#include "vandrel/curl_client.hpp"

namespace {

namespace asio = boost::asio;
using vandrel::Context;

TEST(HttpEnvironment, ProxyFromTheStandardVariable) {
  support::FakePlatform proxy;
  proxy.Start();
  vandrel::Result<vandrel::HttpResponse> result;
  {
    // The variable has to be in place while Do runs, so the exchange happens inside this block and
    // its result is kept outside.
    support::ScopedEnv named("http_proxy", proxy.Address());
    // Names under .invalid do not resolve, so an answer can only have come through the proxy.
    vandrel::HttpRequest req{"GET", "http://platform.invalid/v1/users/_", {}, "", Context()};
    result = vandrel::CurlHttpClient().Do(req, Context());
  }
  ASSERT_FALSE(result.err) << result.err.Message();
  // A proxy gets the whole URL as its target; a server reached directly would see just the path.
  EXPECT_EQ(proxy.Last().target, "http://platform.invalid/v1/users/_");
}

TEST(HttpEnvironment, UntrustedCertificateIsRefused) {
  asio::io_context io;
  asio::ssl::context tls(asio::ssl::context::tls_server);
  support::SelfSigned(tls);  // no trust store holds it
  // Port 0 lets the system pick a free port, read back for the URL below.
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  bool requestRead = false;
  std::thread server([&] {
    asio::ssl::stream<asio::ip::tcp::socket> stream(io, tls);
    boost::system::error_code ec;
    acceptor.accept(stream.lowest_layer(), ec);
    if (ec) return;
    // A client that rejects the certificate breaks off here, which sets ec and skips the read.
    stream.handshake(asio::ssl::stream_base::server, ec);
    char buf[1];
    if (!ec && stream.read_some(asio::buffer(buf), ec) > 0) requestRead = true;
  });
  std::string url = "https://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/v1/users/_";
  vandrel::HttpRequest req{"GET", url, {{"Authorization", "access-key kid:ks"}}, "", Context()};
  auto result = vandrel::CurlHttpClient().Do(req, Context().WithTimeout(std::chrono::seconds(10)));
  // The join comes first: the flag can then be read without a race, and a failing ASSERT cannot
  // leave a running thread behind.
  server.join();
  ASSERT_TRUE(result.err);
  EXPECT_THAT(result.err.Message(), testing::EndsWith("/v1/users/_\": SSL certificate problem: self-signed certificate"));
  EXPECT_FALSE(requestRead);
}

}  // namespace
