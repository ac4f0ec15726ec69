// The connections the curl transport keeps: one per origin across sequential exchanges, over TLS
// too, replaced when the server ends them (a write on a connection of its own), never a way for
// credentials to reach another origin, and never shared by exchanges at once; the trust the
// environment names; the answer's buffer.

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/fake_platform.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "vandrel/answer_buffer.hpp"
#include "vandrel/curl_client.hpp"
#include "vandrel/json_fast.hpp"
#include "vandrel/trust_store.hpp"

namespace {

using support::Answer;
using support::FakePlatform;
using support::HttpServer;
using vandrel::Context;
using vandrel::CurlHttpClient;
using vandrel::HttpRequest;
using namespace std::chrono_literals;

// Answers every path with the path itself, and a POST with its body.
void Echo(FakePlatform& fake, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    fake.Handle("GET", path, [](const support::RecordedRequest& r) { return Answer{200, {}, r.path, 0ms, ""}; });
    fake.Handle("POST", path, [](const support::RecordedRequest& r) { return Answer{200, {}, r.body, 0ms, ""}; });
  }
}

std::vector<std::string> Paths(int n) {
  std::vector<std::string> paths;
  for (int i = 0; i < n; ++i) paths.push_back("/v1/item/" + std::to_string(i));
  return paths;
}

vandrel::Result<vandrel::HttpResponse> Get(const CurlHttpClient& client, const std::string& url, vandrel::Headers headers = {}) {
  // The 20 s limit travels in the context given to Do; the one stored in the request has no
  // deadline.
  return client.Do(HttpRequest{"GET", url, std::move(headers), "", Context()}, Context().WithTimeout(20s));
}

// Runs each test over plain HTTP (false) and over TLS (true).
class HttpReuse : public testing::TestWithParam<bool> {
 protected:
  // Over TLS, the server's certificate is the one SSL_CERT_FILE names.
  void StartPlatform(FakePlatform& fake) {
    if (GetParam()) fake.Server().UseTls(dir / "ca.pem");
    fake.Start();
    // A test may call StartPlatform more than once: emplace destroys the earlier ScopedEnv before
    // it builds the next.
    if (GetParam()) trust.emplace("SSL_CERT_FILE", dir / "ca.pem");
  }

  // Declared before trust and so destroyed after it: the folder outlives the ScopedEnv that points
  // into it.
  support::TempDir dir;
  std::optional<support::ScopedEnv> trust;
};

INSTANTIATE_TEST_SUITE_P(Schemes, HttpReuse, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "https" : "http"; });

TEST_P(HttpReuse, SequentialExchangesRideOneConnection) {
  FakePlatform fake;
  StartPlatform(fake);
  const std::vector<std::string> paths = Paths(20);
  Echo(fake, paths);
  CurlHttpClient client;
  for (const std::string& path : paths) {
    auto result = Get(client, fake.Address() + path);
    ASSERT_FALSE(result.err) << result.err.Message();
    EXPECT_EQ(result.value.body, path);
  }
  // Twenty exchanges share one connection, and over TLS one handshake; a client that reconnected
  // each time would show 20.
  EXPECT_EQ(fake.Server().Connections(), 1);
  EXPECT_EQ(fake.Server().TlsHandshakes(), GetParam() ? 1 : 0);
}

// For both ways of closing, the caller must see neither an error nor a wrong body, although no
// connection survives to serve a second exchange.
TEST_P(HttpReuse, ConnectionsTheServerEndsAreReplacedUnnoticed) {
  for (HttpServer::Closing closing : {HttpServer::Closing::AfterAnswer, HttpServer::Closing::AtNextRequest}) {
    SCOPED_TRACE(closing == HttpServer::Closing::AfterAnswer ? "after each answer" : "at the next request");
    FakePlatform fake;
    fake.Server().CloseConnections(closing);
    StartPlatform(fake);
    const std::vector<std::string> paths = Paths(6);
    Echo(fake, paths);
    CurlHttpClient client;
    for (const std::string& path : paths) {
      auto got = Get(client, fake.Address() + path);
      ASSERT_FALSE(got.err) << got.err.Message();
      EXPECT_EQ(got.value.body, path);
      // A POST takes a connection of its own, which the server does not end before the answer.
      auto posted = client.Do(HttpRequest{"POST", fake.Address() + path, {}, "body of " + path, Context()}, Context());
      ASSERT_FALSE(posted.err) << posted.err.Message();
      EXPECT_EQ(posted.value.body, "body of " + path);
    }
    // Six paths with a GET and a POST each make 12 recorded requests on 12 connections. More
    // requests would mean that one was sent, and answered, twice.
    EXPECT_EQ(fake.Requests().size(), 2 * paths.size());
    EXPECT_EQ(fake.Server().Connections(), static_cast<int>(2 * paths.size()));
  }
}

TEST_P(HttpReuse, ARedirectToAnotherOriginTakesNoCredentialsOverAKeptConnection) {
  FakePlatform fake, other;
  StartPlatform(fake);
  // The second origin speaks plain HTTP for both parameters, so in the TLS run the redirect
  // changes the scheme as well as the port.
  other.Start();
  other.Script("GET", "/landing", Answer{200, {}, "there", 0ms, ""});
  fake.Script("GET", "/away", Answer{302, {{"Location", other.Address() + "/landing"}}, "", 0ms, ""});
  fake.Script("GET", "/home", Answer{200, {}, "home", 0ms, ""});
  const vandrel::Headers credentials = {{"Authorization", "access-key kid:ks"}, {"Cookie", "s=1"}};
  CurlHttpClient client;
  // Both origins have a kept connection before the redirect: one with credentials on it.
  ASSERT_FALSE(Get(client, other.Address() + "/landing").err);
  ASSERT_FALSE(Get(client, fake.Address() + "/home", credentials).err);
  // Each round goes to fake, on to other and back to fake, so both kept connections are picked up
  // again right after the other origin was served.
  for (int i = 0; i < 3; ++i) {
    auto away = Get(client, fake.Address() + "/away", credentials);
    ASSERT_FALSE(away.err) << away.err.Message();
    EXPECT_EQ(away.value.body, "there");
    EXPECT_TRUE(other.Last().HeaderValues("Authorization").empty());
    EXPECT_TRUE(other.Last().HeaderValues("Cookie").empty());
    ASSERT_FALSE(Get(client, fake.Address() + "/home", credentials).err);
    // Dropping the credentials concerns the redirected hop only: the next direct request to their
    // own origin carries them again.
    EXPECT_EQ(fake.Last().HeaderValues("Authorization"), std::vector<std::string>{"access-key kid:ks"});
  }
  // One connection served four landings here, the first request and three redirects, and one
  // served seven requests on the other side. Reuse is thus proven for the very exchanges whose
  // headers were checked.
  EXPECT_EQ(other.Server().Connections(), 1);
  EXPECT_EQ(fake.Server().Connections(), 1);
}

TEST_P(HttpReuse, ExchangesAtOnceEachGetTheirOwnAnswer) {
  FakePlatform fake;
  StartPlatform(fake);
  const std::vector<std::string> paths = Paths(8 * 15);
  for (const std::string& path : paths) {
    // The delay follows from the path's length: "/v1/item/5" has 10 characters and waits 3 ms,
    // "/v1/item/50" waits 4 ms and "/v1/item/100" waits 5 ms.
    fake.Handle("GET", path, [](const support::RecordedRequest& r) {
      // Answers in an order of their own, so that a mixed-up connection shows.
      return Answer{200, {}, r.path, std::chrono::milliseconds(r.path.size() % 7), ""};
    });
  }
  CurlHttpClient client;
  std::vector<std::thread> threads;
  // One string per thread, so the threads write without a lock; the contents are checked after the
  // joins.
  std::vector<std::string> wrong(8);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      // Thread t takes every eighth path from t on: thread 3 asks for 3, 11 and so on up to 115.
      // No path is asked for twice, so a body names the exchange it belongs to.
      for (int i = t; i < static_cast<int>(paths.size()); i += 8) {
        auto result = Get(client, fake.Address() + paths[i]);
        if (result.err || result.value.body != paths[i]) wrong[t] += paths[i] + " ";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& w : wrong) EXPECT_EQ(w, "");
  // An upper bound only: one connection for each thread and one to spare, for 120 requests. Fewer
  // are fine, as threads need not overlap.
  EXPECT_LE(fake.Server().Connections(), 8 + 1);
}

// "<subject hash>.0" in `folder`, as a certificate folder holds it.
void WriteHashed(const std::string& pem, const std::string& folder) {
  FILE* in = std::fopen(pem.c_str(), "r");
  // A failed ASSERT leaves only this function, not the test that called it.
  ASSERT_NE(in, nullptr);
  X509* cert = PEM_read_X509(in, nullptr, nullptr, nullptr);
  std::fclose(in);
  ASSERT_NE(cert, nullptr);
  char name[16];
  // OpenSSL finds a certificate in a folder by this file name; the number after the dot tells
  // apart subjects with equal hashes. The hash has 32 bits, so eight digits, ".0" and the
  // terminator take 11 of the 16 bytes.
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert));
  X509_free(cert);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(pem, folder + "/" + name);
}

TEST(HttpTrust, TheEnvironmentNamesWhatIsTrusted) {
  support::TempDir dir;
  FakePlatform fake, stranger;
  fake.Server().UseTls(dir / "ca.pem");
  // This platform is never started: only its certificate file is used, as a bundle that does not
  // vouch for fake.
  stranger.Server().UseTls(dir / "other.pem");
  fake.Start();
  fake.Script("GET", "/v1/users/_", Answer{200, {}, "me", 0ms, ""});
  WriteHashed(dir / "ca.pem", dir / "certs");
  struct Case {
    const char* name;
    std::optional<std::string> file, folder;
    std::string error;  // empty: trusted
  } cases[] = {
      {"the bundle SSL_CERT_FILE names", dir / "ca.pem", std::nullopt, ""},
      {"the folder SSL_CERT_DIR names", std::nullopt, dir / "certs", ""},
      {"another certificate only", dir / "other.pem", std::nullopt, "SSL certificate problem: self-signed certificate"},
      {"a bundle that is not there", dir / "missing.pem", std::nullopt, "missing.pem"},
      {"the system's store", std::nullopt, std::nullopt, "SSL certificate problem: self-signed certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::ScopedEnv file("SSL_CERT_FILE", c.file), folder("SSL_CERT_DIR", c.folder);
    // Each case gets a new client. A connection kept from a trusted case would already be past the
    // certificate check and hide a refusal.
    auto result = Get(CurlHttpClient(), fake.Address() + "/v1/users/_");
    if (c.error.empty()) {
      ASSERT_FALSE(result.err) << result.err.Message();
      EXPECT_EQ(result.value.body, "me");
    } else {
      ASSERT_TRUE(result.err);
      // The message also holds the URL with its changing port, so only the telling part is
      // compared.
      EXPECT_THAT(result.err.Message(), testing::HasSubstr(c.error));
    }
  }
  // Either variable replaces the system's store: the other one is not added from the defaults.
  support::ScopedEnv file("SSL_CERT_FILE", dir / "ca.pem"), folder("SSL_CERT_DIR", std::nullopt);
  EXPECT_EQ(vandrel::TrustedCertificates().file, dir / "ca.pem");
  EXPECT_EQ(vandrel::TrustedCertificates().folder, "");
}

TEST(AnswerBufferTest, KeepsTheBytesWithinTheBoundAndPadsThem) {
  struct Case {
    const char* name;
    // The length announced through Expect before the first byte. It is a hint: in the last case it
    // is 1 TiB, far past the 8 MiB bound, and the 70000 bytes that really come are still taken.
    std::optional<unsigned long long> declared;
    size_t size;
  } cases[] = {
      {"small, undeclared", std::nullopt, 5000},
      {"large, undeclared", std::nullopt, (size_t(5) << 20) + 3},
      {"large, declared", (size_t(5) << 20) + 3, (size_t(5) << 20) + 3},
      {"declared past the bound", 1ull << 40, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string sent;
    // The pattern repeats every 23 bytes, and 16384 leaves 8 when divided by 23, so the first
    // pieces begin with a, i and q. A lost, doubled or swapped piece therefore changes the text.
    for (size_t i = 0; i < c.size; ++i) sent += static_cast<char>('a' + i % 23);
    vandrel::AnswerBuffer buffer(size_t(8) << 20);
    if (c.declared) buffer.Expect(*c.declared);
    // substr shortens the last piece: 70000 bytes arrive as four full pieces and one of 4464.
    for (size_t at = 0; at < sent.size(); at += 16384) ASSERT_TRUE(buffer.Append(std::string_view(sent).substr(at, 16384)));
    std::string body = buffer.Take();
    EXPECT_EQ(body, sent);
    // The padding is spare capacity behind the text, not part of its size, which is why body still
    // equals sent. It is checked for the two 5 MiB cases only.
    if (c.size > (1 << 20)) {
      EXPECT_GE(body.capacity(), body.size() + vandrel::kFastReadPadding);
    }
  }
  vandrel::AnswerBuffer bounded(100);
  EXPECT_TRUE(bounded.Append(std::string(60, 'x')));
  // 60 + 41 would pass the bound of 100, so the piece is refused whole. The next 40 bytes still
  // fit exactly, and the final text shows that no y was kept.
  EXPECT_FALSE(bounded.Append(std::string(41, 'y')));
  EXPECT_TRUE(bounded.Append(std::string(40, 'z')));
  EXPECT_EQ(bounded.Take(), std::string(60, 'x') + std::string(40, 'z'));
}

}  // namespace
