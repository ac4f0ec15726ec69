// On Windows the peer of every connection chains to the system's root store, which curl copies
// into OpenSSL's, unless SSL_CERT_FILE or SSL_CERT_DIR name other certificates; verification stays
// on throughout.

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <chrono>
#include <string>
#include <thread>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/tls_cert.hpp"
#include "vandrel/curl_rules.hpp"
#include "vandrel/trust_store.hpp"

namespace {

namespace asio = boost::asio;

// One HTTPS exchange with a loopback peer that shows a self-signed certificate, under the
// connection rules; curl's own account of the setup is kept in `trace`.
struct SelfSignedExchange {
  CURLcode code = CURLE_OK;
  std::string trace;
};

int KeepTrace(CURL*, curl_infotype type, char* data, size_t size, void* trace) {
  if (type == CURLINFO_TEXT) static_cast<std::string*>(trace)->append(data, size);
  return 0;
}

SelfSignedExchange ExchangeWithSelfSignedPeer(const std::string& pemPath) {
  asio::io_context io;
  asio::ssl::context tls(asio::ssl::context::tls_server);
  support::SelfSigned(tls, "IP:127.0.0.1", pemPath);
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::thread peer([&] {
    asio::ssl::stream<asio::ip::tcp::socket> stream(io, tls);
    boost::system::error_code ec;
    acceptor.accept(stream.lowest_layer(), ec);
    if (ec) return;
    stream.handshake(asio::ssl::stream_base::server, ec);
    char buf[4096];
    if (ec || stream.read_some(asio::buffer(buf), ec) == 0) return;
    asio::write(stream, asio::buffer(std::string("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n")), ec);
    stream.shutdown(ec);
  });
  SelfSignedExchange got;
  CURL* handle = curl_easy_init();
  const std::string url = "https://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/";
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  vandrel::ApplyConnectionRules(handle);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 20000L);
  curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, KeepTrace);
  curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &got.trace);
  got.code = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  // A refused handshake leaves the peer waiting for a request that never comes.
  boost::system::error_code ignored;
  acceptor.close(ignored);
  peer.join();
  return got;
}

TEST(WindowsTrust, TheSystemRootsAreTrustedAndASelfSignedPeerIsNot) {
  support::ScopedEnv file("SSL_CERT_FILE", std::nullopt), folder("SSL_CERT_DIR", std::nullopt);
  EXPECT_TRUE(vandrel::TrustedCertificates().systemRoots);
  support::TempDir dir;
  SelfSignedExchange got = ExchangeWithSelfSignedPeer(dir / "peer.pem");
  EXPECT_EQ(got.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(got.code) << "\n" << got.trace;
  // curl says so only when at least one of the system's roots went into OpenSSL's store.
  EXPECT_THAT(got.trace, testing::HasSubstr("successfully imported Windows CA store"));
}

TEST(WindowsTrust, SslCertFileReplacesTheSystemRoots) {
  support::TempDir dir;
  const std::string pem = dir / "peer.pem";
  support::ScopedEnv file("SSL_CERT_FILE", pem), folder("SSL_CERT_DIR", std::nullopt);
  EXPECT_FALSE(vandrel::TrustedCertificates().systemRoots);
  SelfSignedExchange got = ExchangeWithSelfSignedPeer(pem);
  EXPECT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code) << "\n" << got.trace;
  EXPECT_THAT(got.trace, testing::Not(testing::HasSubstr("Windows CA store")));
}

}  // namespace
