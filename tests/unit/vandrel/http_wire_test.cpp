// The curl transport as the fake platform sees it: bytes of the path, header lines, bodies,
// status lines, redirects, refusal of unsafe headers, cancellation and deadlines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "support/fake_platform.hpp"
#include "vandrel/curl_client.hpp"

namespace {

using support::Answer;
using support::FakePlatform;
using testing::ElementsAre;
using vandrel::Context;
using vandrel::CurlHttpClient;
using vandrel::Headers;
using vandrel::HttpRequest;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so the client starts without kept connections and
// the platform without recorded requests.
class HttpWire : public testing::Test {
 protected:
  void SetUp() override { fake.Start(); }

  vandrel::Result<vandrel::HttpResponse> Send(std::string method, const std::string& target, Headers headers = {}, std::string body = "",
                           const Context& ctx = Context()) {
    // The same context goes into the request and into Do; tests that need the two to differ call
    // the client directly.
    HttpRequest req{std::move(method), fake.Address() + target, std::move(headers), std::move(body), ctx};
    return client.Do(req, ctx);
  }

  // Declared before the client and so destroyed after it: the server is still there when the
  // client lets go of its connections.
  FakePlatform fake;
  CurlHttpClient client;
};

TEST_F(HttpWire, PathGoesOutByteForByte) {
  // Dot segments, a doubled slash, escapes and a plus sign are what URL tidying would rewrite;
  // libcurl, for one, removes dot segments unless told not to.
  for (const char* target : {"/v1/projects/p/stages/..", "/v1//pipeline/projects/P/stages?archived=false",
                             "/v1/projects/a%2Fb/./x", "/v1/q?b=2&a=%5B1%5D+x"}) {
    SCOPED_TRACE(target);
    // Nothing is scripted for these paths. The 404 that comes back is an answer, not an error, so
    // err stays empty.
    ASSERT_FALSE(Send("GET", target).err);
    EXPECT_EQ(fake.Last().target, target);
  }
}

TEST_F(HttpWire, HeaderLinesKeepOrderDuplicatesAndSpelling) {
  // Eight lines go in and six come out: the second User-Agent, the false Content-Length and the
  // caller's Host are left out. X-Empty is the delicate one, since libcurl reads a name with a
  // bare colon as an order to drop that header.
  Headers headers = {{"Accept", "application/json"}, {"Accept", "application/json"}, {"x-lower", "v"},
                     {"User-Agent", "Vandrel-CLI/test"}, {"User-Agent", "second"}, {"X-Empty", ""},
                     {"Content-Length", "999"}, {"Host", "elsewhere.invalid"}};
  ASSERT_FALSE(Send("GET", "/h", headers).err);
  const support::RecordedRequest seen = fake.Last();
  std::vector<std::string> lines;
  for (const auto& h : seen.headers) lines.push_back(h.name + ": " + h.value);
  // Host comes from the address; Content-Length from the body; one user agent; no Accept: */*,
  // no Expect.
  EXPECT_THAT(lines, ElementsAre("Host: 127.0.0.1:" + std::to_string(fake.Port()), "Accept: application/json",
                                 "Accept: application/json", "x-lower: v", "User-Agent: Vandrel-CLI/test", "X-Empty: "));
}

TEST_F(HttpWire, NoAutomaticHeaders) {
  // The body is 2 MiB because libcurl adds Expect: 100-continue on its own only to large uploads;
  // a small body would not put that to the test.
  ASSERT_FALSE(Send("PUT", "/b", {}, std::string(2 << 20, 'x')).err);
  const support::RecordedRequest seen = fake.Last();
  EXPECT_TRUE(seen.HeaderValues("Accept").empty());
  EXPECT_TRUE(seen.HeaderValues("Expect").empty());
  EXPECT_TRUE(seen.HeaderValues("Content-Type").empty());
  EXPECT_TRUE(seen.HeaderValues("User-Agent").empty());
  EXPECT_EQ(seen.body.size(), size_t(2 << 20));
}

TEST_F(HttpWire, BodiesAndLengthsByMethod) {
  struct Case {
    const char* method;
    std::string body;
    // An empty list means that the header is absent, which differs from "0": POST, PUT and PATCH
    // announce an empty body, while GET and DELETE say nothing.
    std::vector<std::string> contentLength;
  } cases[] = {
      {"POST", "", {"0"}},      {"PUT", "", {"0"}},          {"PATCH", "", {"0"}},
      {"DELETE", "", {}},       {"GET", "", {}},             {"POST", "{\"a\":1}\n", {"8"}},
      {"DELETE", "gone", {"4"}}, {"PUT", "x", {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.body);
    auto result = Send(c.method, "/m", {{"Content-Type", "application/json"}}, c.body);
    ASSERT_FALSE(result.err) << result.err.Message();
    const support::RecordedRequest seen = fake.Last();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body);
    // Comparing the whole list also catches a header sent twice.
    EXPECT_EQ(seen.HeaderValues("Content-Length"), c.contentLength);
    EXPECT_EQ(seen.HeaderValues("Content-Type"), std::vector<std::string>{"application/json"});
  }
}

TEST_F(HttpWire, AnswerKeepsStatusLineHeadersAndBody) {
  fake.Script("GET", "/missing", Answer{404, {{"Content-Type", "application/json"}, {"X-Twice", "1"}, {"X-Twice", "2"}},
                                        "{\"type\":\"error\"}", 0ms, ""});
  fake.Script("GET", "/odd", Answer{418, {}, "", 0ms, "Short And Stout"});
  // The script is found by path alone; the query plays no part in the match but stays in the
  // request's URL, as checked below.
  auto result = Send("GET", "/missing?x=1");
  ASSERT_FALSE(result.err);
  EXPECT_EQ(result.value.statusCode, 404);
  // The status is the code with the server's reason phrase, without the HTTP version.
  EXPECT_EQ(result.value.status, "404 Not Found");
  EXPECT_EQ(vandrel::HeaderValues(result.value.headers, "X-Twice"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(result.value.body, "{\"type\":\"error\"}");
  EXPECT_EQ(result.value.request.url, fake.Address() + "/missing?x=1");
  EXPECT_EQ(Send("GET", "/odd").value.status, "418 Short And Stout");
  EXPECT_EQ(Send("GET", "/unscripted").value.status, "404 Not Found");
}

TEST_F(HttpWire, HeaderValueWithLineBreakIsRefusedBeforeSending) {
  // The NUL case gives its length of 3 explicitly, since a string built from the bare literal
  // would end at "a" and be valid.
  struct Case {
    Headers headers;
    std::string message;
  } cases[] = {
      {{{"Authorization", "Bearer t\r\nX-Injected: 1"}}, "invalid header field value for \"Authorization\""},
      {{{"X-A", "a\nb"}}, "invalid header field value for \"X-A\""},
      {{{"X-A", std::string("a\0b", 3)}}, "invalid header field value for \"X-A\""},
      {{{"Bad Name", "v"}}, "invalid header field name \"Bad Name\""},
  };
  for (const auto& c : cases) {
    auto result = Send("GET", "/h", c.headers);
    ASSERT_TRUE(result.err);
    EXPECT_EQ(result.err.Message(), "Get \"" + fake.Address() + "/h\": " + c.message);
  }
  // Errors alone would not prove the point: a request may fail after it was sent. The empty record
  // shows that none of the four got out.
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(HttpWire, UnsupportedSchemeFails) {
  HttpRequest req{"GET", "/pipeline/projects", {}, "", Context()};
  // A bare path has no scheme, hence the empty quotes. The ftp case below matters because libcurl
  // can speak that protocol itself, so the refusal has to come from the client.
  EXPECT_EQ(client.Do(req, Context()).err.Message(), "Get \"/pipeline/projects\": unsupported protocol scheme \"\"");
  req.url = "ftp://127.0.0.1/x";
  EXPECT_EQ(client.Do(req, Context()).err.Message(), "Get \"ftp://127.0.0.1/x\": unsupported protocol scheme \"ftp\"");
}

TEST_F(HttpWire, CredentialsStayWithTheirOrigin) {
  FakePlatform other;
  other.Start();
  other.Script("GET", "/landing", Answer{200, {}, "there", 0ms, ""});
  fake.Script("GET", "/away", Answer{302, {{"Location", other.Address() + "/landing"}}, "", 0ms, ""});
  // A relative Location is resolved against the current address, so this redirect stays within the
  // origin and keeps the credentials.
  fake.Script("GET", "/here", Answer{301, {{"Location", "/v1/final"}}, "", 0ms, ""});
  fake.Script("GET", "/v1/final", Answer{200, {}, "home", 0ms, ""});
  Headers credentials = {{"Authorization", "access-key kid:ks"}, {"Cookie", "s=1"},
                         {"Proxy-Authorization", "Basic eA=="}, {"Accept", "application/json"}};

  auto away = Send("GET", "/away", credentials);
  ASSERT_FALSE(away.err);
  EXPECT_EQ(away.value.body, "there");
  const support::RecordedRequest landed = other.Last();
  EXPECT_TRUE(landed.HeaderValues("Authorization").empty());
  EXPECT_TRUE(landed.HeaderValues("Cookie").empty());
  EXPECT_TRUE(landed.HeaderValues("Proxy-Authorization").empty());
  // Only the credentials are dropped; other headers follow the redirect.
  EXPECT_EQ(landed.HeaderValues("Accept"), std::vector<std::string>{"application/json"});

  auto here = Send("GET", "/here", credentials);
  ASSERT_FALSE(here.err);
  EXPECT_EQ(here.value.body, "home");
  EXPECT_EQ(fake.Last().HeaderValues("Authorization"), std::vector<std::string>{"access-key kid:ks"});
  // The request in the answer is the last one of the chain, not the one the caller made.
  EXPECT_EQ(here.value.request.url, fake.Address() + "/v1/final");
}

TEST_F(HttpWire, RedirectMethodRules) {
  // Each handler answers with what reached it, so the body of the final answer tells which method,
  // and for POST which content, survived the redirect.
  fake.Handle("GET", "/done", [](const support::RecordedRequest& r) { return Answer{200, {}, r.method, 0ms, ""}; });
  fake.Handle("POST", "/done", [](const support::RecordedRequest& r) { return Answer{200, {}, "POST " + r.body, 0ms, ""}; });
  fake.Script("POST", "/see-other", Answer{303, {{"Location", "/done"}}, "", 0ms, ""});
  fake.Script("POST", "/temporary", Answer{307, {{"Location", "/done"}}, "", 0ms, ""});
  fake.Script("GET", "/loop", Answer{302, {{"Location", "/loop"}}, "", 0ms, ""});
  // 303 turns the POST into a GET; 307 below repeats method and body unchanged.
  EXPECT_EQ(Send("POST", "/see-other", {}, "b").value.body, "GET");
  EXPECT_EQ(Send("POST", "/temporary", {}, "b").value.body, "POST b");
  EXPECT_EQ(Send("GET", "/loop").err.Message(), "Get \"" + fake.Address() + "/loop\": stopped after 10 redirects");
}

TEST_F(HttpWire, CancellationStopsAWaitingCall) {
  // The answer would take 10 s and the test allows 5, so it passes only if the wait is broken off.
  fake.Script("GET", "/slow", Answer{200, {}, "late", 10s, ""});
  auto [ctx, cancel] = Context().WithCancel();
  // C++17 does not let a lambda capture a structured binding by name, hence the copy made in the
  // capture.
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(100ms);
    cancel();
  });
  auto started = std::chrono::steady_clock::now();
  auto result = Send("GET", "/slow", {}, "", ctx);
  // The join stands before the ASSERT: returning early with a joinable thread would end the whole
  // program.
  canceller.join();
  ASSERT_TRUE(result.err);
  EXPECT_TRUE(result.err.Is(vandrel::ErrCanceled()));
  EXPECT_EQ(result.err.Message(), "Get \"" + fake.Address() + "/slow\": context canceled");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(HttpWire, DeadlinesOfTheContextAndOfTheClient) {
  fake.Script("GET", "/slow", Answer{200, {}, "late", 10s, ""});
  auto viaContext = Send("GET", "/slow", {}, "", Context().WithTimeout(200ms));
  EXPECT_TRUE(viaContext.err.Is(vandrel::ErrDeadlineExceeded())) << viaContext.err.Message();

  // This limit belongs to the client and the context has none, yet the caller gets the same kind
  // of error as from a context's deadline.
  CurlHttpClient limited(300ms);
  HttpRequest req{"GET", fake.Address() + "/slow", {}, "", Context()};
  auto started = std::chrono::steady_clock::now();
  auto viaClient = limited.Do(req, Context());
  EXPECT_TRUE(viaClient.err.Is(vandrel::ErrDeadlineExceeded())) << viaClient.err.Message();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

  // The deadline has already passed when the call begins.
  auto expired = Send("GET", "/slow", {}, "", Context().WithTimeout(-1ms));
  EXPECT_TRUE(expired.err.Is(vandrel::ErrDeadlineExceeded()));
}

TEST_F(HttpWire, ConnectionFailureNamesTheAddress) {
  // The port is read while the platform still runs; once it stops, nothing listens there and
  // connecting fails.
  unsigned short port = fake.Port();
  fake.Stop();
  auto result = Send("GET", "/x");
  ASSERT_TRUE(result.err);
  // What follows the prefix is the wording of the system or of libcurl, so it is not compared.
  EXPECT_THAT(result.err.Message(), testing::StartsWith("Get \"http://127.0.0.1:" + std::to_string(port) + "/x\": "));
}

}  // namespace
