// A stream goes the way a REST request to the same origin goes, whatever the environment says:
// through the same proxy or directly, with "https" standing for "wss" and "http" for "ws".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/connect_proxy.hpp"
#include "support/fake_platform.hpp"
#include "support/scoped_env.hpp"
#include "vandrel/curl_client.hpp"
#include "ws/safe_conn.hpp"

namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// The proxy variables of one case, and none of the test's own surroundings. All are removed
// before any is set: where names have no case (Windows), removing "HTTP_PROXY" would remove
// "http_proxy" too. Put back in the reverse order, each name gets the value it had.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::map<std::string, std::string>& values) {
    for (const char* name : kProxyVariables) removed_.emplace_back(name, std::nullopt);
    for (const auto& [name, value] : values) support::SetEnv(name, value);
  }

 private:
  std::list<support::ScopedEnv> removed_;
};

vandrel::Error RestRequest(const std::string& origin, bool secure) {
  vandrel::HttpRequest req{"GET", (secure ? "https://" : "http://") + origin + "/v1/users/_", {}, "", vandrel::Context()};
  return vandrel::CurlHttpClient().Do(req, vandrel::Context().WithTimeout(std::chrono::seconds(10))).err;
}

vandrel::Error Stream(const std::string& origin, bool secure) {
  vandrel::Result<ws::URL> url = ws::ParseURL((secure ? "wss://" : "ws://") + origin + "/v1/ws/x");
  EXPECT_FALSE(url.err);
  ws::RoundTripResult dialed = ws::RoundTrip(url.value);
  if (dialed.close) dialed.close();
  return dialed.err;
}

// Replaces every `from` in `text`.
std::string Filled(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(OneProxyRule, StreamTakesTheWayOfTheRestRequest) {
  // Everything ends at the plain platform: a secure case fails its TLS handshake there, after
  // the way was chosen.
  support::FakePlatform platform;
  platform.Start();
  support::ConnectProxy a(platform.Port()), b(platform.Port());
  a.Start();
  b.Start();
  const std::string port = std::to_string(platform.Port());
  struct Case {
    const char* name;
    bool secure;
    const char* host;
    // "A" and "B" stand for the proxies' addresses, "a" for A's without its scheme, "PORT" for the
    // platform's port.
    std::map<std::string, std::string> env;
    const char* way;                         // "A", "B" or "" for none
    bool twoNames = false;                   // only where names have case
  };
  const std::vector<Case> cases = {
      {"loopback target", false, "127.0.0.1", {{"http_proxy", "A"}}, "A"},
      {"named target", false, "localhost", {{"http_proxy", "A"}}, "A"},
      // curl takes only the lower-case name for plain http; on Windows that is the same variable.
      {"upper-case HTTP_PROXY", false, "localhost", {{"HTTP_PROXY", "A"}}, support::kEnvironmentNamesHaveCase ? "" : "A"},
      {"NO_PROXY names the host", false, "localhost", {{"http_proxy", "A"}, {"NO_PROXY", "localhost"}}, ""},
      {"no_proxy names the address", false, "127.0.0.1", {{"http_proxy", "A"}, {"no_proxy", "127.0.0.1"}}, ""},
      {"NO_PROXY with a port", false, "localhost", {{"http_proxy", "A"}, {"NO_PROXY", "localhost:PORT"}}, "A"},
      {"NO_PROXY star", true, "127.0.0.1", {{"https_proxy", "A"}, {"NO_PROXY", "*"}}, ""},
      {"ALL_PROXY only", false, "localhost", {{"ALL_PROXY", "A"}}, "A"},
      {"all_proxy for a secure target", true, "127.0.0.1", {{"all_proxy", "A"}}, "A"},
      {"both cases of https_proxy", true, "127.0.0.1", {{"https_proxy", "A"}, {"HTTPS_PROXY", "B"}}, "A", true},
      {"upper-case HTTPS_PROXY", true, "127.0.0.1", {{"HTTPS_PROXY", "B"}, {"all_proxy", "A"}}, "B"},
      {"http_proxy is not for a secure target", true, "127.0.0.1", {{"http_proxy", "A"}}, ""},
      {"https_proxy is not for a plain target", false, "127.0.0.1", {{"https_proxy", "A"}}, ""},
      {"proxy without a scheme", false, "127.0.0.1", {{"http_proxy", "a"}}, "A"},
  };
  for (const Case& c : cases) {
    if (c.twoNames && !support::kEnvironmentNamesHaveCase) continue;
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : c.env) {
      const std::string filled = value == "A"   ? a.Address()
                                 : value == "B" ? b.Address()
                                 : value == "a" ? a.Address().substr(std::string("http://").size())
                                                : value;
      env[name] = Filled(filled, "PORT", port);
    }
    ProxyEnvironment scoped(env);
    const std::string origin = std::string(c.host) + ":" + port;
    auto way = [&](const std::function<void()>& connect) {
      const size_t beforeA = a.Heads().size(), beforeB = b.Heads().size();
      connect();
      return std::string(a.Heads().size() > beforeA ? "A" : "") + (b.Heads().size() > beforeB ? "B" : "");
    };
    EXPECT_EQ(way([&] { (void)RestRequest(origin, c.secure); }), c.way) << "REST";
    EXPECT_EQ(way([&] { (void)Stream(origin, c.secure); }), c.way) << "stream";
  }
  a.Stop();
  b.Stop();
  platform.Stop();
}

// A proxy address without a port leads to port 1080, for a request and a stream alike. The test
// takes that port on an address of its own, where nothing else of the machine's listens.
TEST(OneProxyRule, ProxyWithoutAPortHasOneDefault) {
  support::FakePlatform platform;
  platform.Start();
  support::ConnectProxy proxy(platform.Port());
  // Another run of this test may hold the port for a moment; a listener of the machine's on every
  // address holds it for good.
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);;) {
    try {
      proxy.Start("127.0.0.2", 1080);
      break;
    } catch (const std::runtime_error& e) {
      if (std::chrono::steady_clock::now() > end) GTEST_SKIP() << e.what() << ": something else listens there";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ProxyEnvironment scoped(std::map<std::string, std::string>{{"http_proxy", "http://127.0.0.2"}});
  // Each reaches the platform through the proxy; what the platform answers does not matter here.
  (void)RestRequest("platform.invalid:80", false);
  (void)Stream("platform.invalid:80", false);
  const std::vector<std::string> heads = proxy.Heads();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_THAT(heads[0], testing::StartsWith("GET http://platform.invalid/v1/users/_ "));
  EXPECT_THAT(heads[1], testing::StartsWith("CONNECT platform.invalid:80 "));
  proxy.Stop();
  platform.Stop();
}

TEST(OneProxyRule, MalformedProxyAddressKeepsItsCredentials) {
  for (const char* address : {"http://user:secret@[::1", "user:secret@[::1", "socks9://user:secret@proxy.invalid:1"}) {
    SCOPED_TRACE(address);
    ProxyEnvironment scoped(std::map<std::string, std::string>{{"https_proxy", address}});
    for (const vandrel::Error& err : {RestRequest("platform.invalid", true), Stream("platform.invalid", true)}) {
      ASSERT_TRUE(err);
      EXPECT_THAT(err.Message(), Not(HasSubstr("secret")));
    }
  }
}

}  // namespace
