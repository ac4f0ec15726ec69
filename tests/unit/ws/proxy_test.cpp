#include "ws/proxy.hpp"

#include <gtest/gtest.h>

#include "support/fake_env.hpp"

namespace {

struct Case {
  const char* name;
  const char* url;
  std::map<std::string, std::string> env;
  const char* host;  // nullptr: no proxy
  int port;
  const char* authorization;
};

TEST(ProxyFor, ChoosesByScheme) {
  const std::vector<Case> cases = {
      {"wss uses HTTPS_PROXY", "wss://api.example.com/v1", {{"HTTPS_PROXY", "http://secure:3128"}, {"HTTP_PROXY", "http://plain:8080"}}, "secure", 3128, ""},
      {"ws uses HTTP_PROXY", "ws://api.example.com/v1", {{"HTTPS_PROXY", "http://secure:3128"}, {"HTTP_PROXY", "http://plain:8080"}}, "plain", 8080, ""},
      {"lower case names count", "ws://api.example.com", {{"http_proxy", "plain:8080"}}, "plain", 8080, ""},
      {"upper case wins", "ws://api.example.com", {{"HTTP_PROXY", "upper:1"}, {"http_proxy", "lower:2"}}, "upper", 1, ""},
      {"no port means 80", "wss://api.example.com", {{"HTTPS_PROXY", "http://secure"}}, "secure", 80, ""},
      {"credentials become basic auth", "wss://api.example.com", {{"HTTPS_PROXY", "http://user:p%40ss@secure:3128"}}, "secure", 3128, "Basic dXNlcjpwQHNz"},
      {"an empty user part is still sent", "wss://api.example.com", {{"HTTPS_PROXY", "http://@secure:3128/x?y"}}, "secure", 3128, "Basic "},
      {"nothing set", "wss://api.example.com", {}, nullptr, 0, ""},
      {"wss ignores HTTP_PROXY", "wss://api.example.com", {{"HTTP_PROXY", "plain:8080"}}, nullptr, 0, ""},
      {"loopback never proxied", "ws://127.0.0.1:9000", {{"HTTP_PROXY", "plain:8080"}}, nullptr, 0, ""},
      {"localhost never proxied", "ws://localhost:9000", {{"HTTP_PROXY", "plain:8080"}}, nullptr, 0, ""},
      {"ipv6 loopback never proxied", "ws://[::1]:9000", {{"HTTP_PROXY", "plain:8080"}}, nullptr, 0, ""},
      {"NO_PROXY star", "wss://api.example.com", {{"HTTPS_PROXY", "secure:1"}, {"NO_PROXY", "*"}}, nullptr, 0, ""},
      {"NO_PROXY domain covers subdomains", "wss://api.example.com", {{"HTTPS_PROXY", "secure:1"}, {"NO_PROXY", "other.org, example.com"}}, nullptr, 0, ""},
      {"NO_PROXY leading dot", "wss://api.example.com", {{"HTTPS_PROXY", "secure:1"}, {"no_proxy", ".example.com"}}, nullptr, 0, ""},
      {"NO_PROXY suffix is not a domain", "wss://badexample.com", {{"HTTPS_PROXY", "secure:1"}, {"NO_PROXY", "example.com"}}, "secure", 1, ""},
      {"NO_PROXY port must match", "wss://api.example.com", {{"HTTPS_PROXY", "secure:1"}, {"NO_PROXY", "api.example.com:8443"}}, "secure", 1, ""},
      {"NO_PROXY port matches", "wss://api.example.com:8443", {{"HTTPS_PROXY", "secure:1"}, {"NO_PROXY", "api.example.com:8443"}}, nullptr, 0, ""},
      {"NO_PROXY address", "ws://10.1.2.3", {{"HTTP_PROXY", "plain:8080"}, {"NO_PROXY", "10.1.2.3"}}, nullptr, 0, ""},
      {"NO_PROXY network", "ws://10.1.2.3", {{"HTTP_PROXY", "plain:8080"}, {"NO_PROXY", "10.0.0.0/8"}}, nullptr, 0, ""},
      {"NO_PROXY other network", "ws://11.1.2.3", {{"HTTP_PROXY", "plain:8080"}, {"NO_PROXY", "10.0.0.0/8"}}, "plain", 8080, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vandrel::Result<ws::URL> url = ws::ParseURL(c.url);
    ASSERT_FALSE(url.err) << url.err.Message();
    vandrel::Result<std::optional<ws::Proxy>> got = ws::ProxyFor(url.value, support::FakeEnv(c.env));
    ASSERT_FALSE(got.err) << got.err.Message();
    if (c.host == nullptr) {
      EXPECT_FALSE(got.value.has_value());
      continue;
    }
    ASSERT_TRUE(got.value.has_value());
    EXPECT_EQ(got.value->host, c.host);
    EXPECT_EQ(got.value->port, c.port);
    EXPECT_EQ(got.value->authorization, c.authorization);
  }
}

TEST(ProxyFor, RefusesProxySchemesItCannotTunnel) {
  vandrel::Result<ws::URL> url = ws::ParseURL("wss://api.example.com");
  EXPECT_TRUE(ws::ProxyFor(url.value, support::FakeEnv({{"HTTPS_PROXY", "socks5://s:1080"}})).err);
}

TEST(ParseURL, Table) {
  struct UrlCase {
    const char* text;
    bool ok;
    const char* host;
    int port;
    const char* target;
    const char* authority;
  };
  const std::vector<UrlCase> cases = {
      {"ws://127.0.0.1:8080/v1/ws/exec/abc", true, "127.0.0.1", 8080, "/v1/ws/exec/abc", "127.0.0.1:8080"},
      {"wss://api.example.com/v1/x?y=1#frag", true, "api.example.com", 443, "/v1/x?y=1", "api.example.com"},
      {"ws://[::1]:9/p", true, "::1", 9, "/p", "[::1]:9"},
      {"ws://host", true, "host", 80, "/", "host"},
      {"http://host/x", false, "", 0, "", ""},
      {"ws://host:99999/", false, "", 0, "", ""},
      {"ws://host:/", false, "", 0, "", ""},
      {"ws:///path", false, "", 0, "", ""},
      {"ws://user@host/", false, "", 0, "", ""},
      {"ws://host/a b", false, "", 0, "", ""},
      {"WS://Host:8080?q#f", true, "Host", 8080, "/?q", "Host:8080"},
      {"ws://host/p?", true, "host", 80, "/p?", "host"},
      {"ws://@host/", false, "", 0, "", ""},
      {"ws://h:1:2/", false, "", 0, "", ""},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.text);
    vandrel::Result<ws::URL> got = ws::ParseURL(c.text);
    EXPECT_EQ(!got.err, c.ok) << got.err.Message();
    if (!c.ok || got.err) continue;
    EXPECT_EQ(got.value.host, c.host);
    EXPECT_EQ(got.value.port, c.port);
    EXPECT_EQ(got.value.target, c.target);
    EXPECT_EQ(got.value.Authority(), c.authority);
  }
}

// The first rule an address breaks names it, in this order.
TEST(ParseURL, ErrorsNameTheFirstFault) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ws:host", "missing scheme"},
      {"ftp://h\x01", "unsupported scheme \"ftp\""},
      {"ws://u@h\x01", "user information is not allowed"},
      {"ws://h\t:x", "invalid character in address"},
      {"ws://[::1/", "missing ']' in host"},
      {"ws://[::1]x/", "invalid port"},
      {"ws://:80/", "missing host"},
      {"ws://h:+80/", "invalid port \"+80\""},
  };
  for (const auto& [text, why] : cases) {
    EXPECT_EQ(ws::ParseURL(text).err.Message(), "parse \"" + text + "\": " + why);
  }
}

}  // namespace
