// Request preparation as the fake platform receives it: query and path bytes, header lines from
// the operation, the configuration and the context, body encodings and the preparation errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"
#include "vandrel/client.hpp"

namespace {

using support::Answer;
using testing::ElementsAre;
using testing::HasSubstr;
using vandrel::Context;
using vandrel::PostBody;
using vandrel::QueryValues;
using Params = std::map<std::string, std::string>;

// The lambda keeps its own copy of the text and returns it with an empty error, so a test fixes
// the exact JSON and the encoding step cannot fail. The client adds the closing line break itself:
// JsonBody("null") arrives as "null\n".
PostBody JsonBody(std::string text) {
  return PostBody::Encodable(PostBody::Kind::Record, [text] { return vandrel::Result<std::string>{text, vandrel::Error()}; });
}

// Keeps arrival order and repeated names, because the header test checks both. Host carries the
// fake's port and Content-Length follows the body, so these two are left out of the comparison.
std::vector<std::string> Lines(const support::RecordedRequest& r) {
  std::vector<std::string> lines;
  for (const auto& h : r.headers) {
    if (h.name != "Host" && h.name != "Content-Length") lines.push_back(h.name + ": " + h.value);
  }
  return lines;
}

// The configuration is shared with the client, not handed over: tests change cfg after SetUp and
// the next Call already uses the new values. SetUp runs for each test, so no header, host or
// recorded request carries over to another one.
class ClientRequest : public testing::Test {
 protected:
  void SetUp() override {
    fake.Start();
    cfg = vandrel::NewConfiguration();
    cfg->UserAgent = "Vandrel-CLI/test-version";
    client = vandrel::NewAPIClient(cfg);
  }

  // Prepares and sends; the preparation error, if any, is returned and nothing is sent.
  vandrel::Error Call(const std::string& method, const std::string& path, std::optional<PostBody> body = std::nullopt,
                      Params headers = {}, QueryValues query = {}, QueryValues form = {},
                      std::vector<vandrel::formFile> files = {}, std::optional<Context> ctx = std::nullopt) {
    // The headers parameter is taken by value, so whatever preparation does to the map ends with
    // this call and the caller's table stays as it was.
    auto prepared = client->prepareRequest(ctx, path, method, body, headers, query, form, files);
    if (prepared.err) return prepared.err;
    auto result = client->callAPI(prepared.value);
    return result.err;
  }

  // Calls take a complete URL, so the version prefix is part of it here; the configuration's
  // server list plays no part in these tests.
  std::string Base() const { return fake.Address() + "/v1"; }

  support::FakePlatform fake;
  std::shared_ptr<vandrel::Configuration> cfg;
  std::shared_ptr<vandrel::APIClient> client;
};

// Pins the exact request target. Query keys come out sorted, whatever order they were added in,
// and values are form-encoded: "a b&c+" becomes a+b%26c%2B. Path bytes are left alone, so a double
// slash, "..", "/./" and %2F all arrive as written.
TEST_F(ClientRequest, QueryAndPathBytes) {
  vandrel::Timestamp since = vandrel::Timestamp::Parse("2022-03-29T16:35:00+02:00").value;
  QueryValues logs;
  for (auto [k, v] : std::vector<std::pair<const char*, vandrel::ParamValue>>{
           {"size", 100}, {"from", 0}, {"query", "a b&c+"}, {"since", since}}) {
    // Typed values become text here, before any escaping: 100 turns into "100", and the timestamp
    // keeps its +02:00 offset, whose plus sign must later be sent as %2B so that it is not read as
    // a space.
    vandrel::parameterAddToHeaderOrQuery(logs, k, v, "form", "");
  }
  // Besides plain values, the rows cover brackets, which stay literal in a key but are escaped in
  // a value, and a URL with its own query. There "b=own&a=1" is merged with the added b and sorted
  // by key, the URL's own value first: a=1&b=own&b=added.
  struct Case {
    std::string path;
    QueryValues query;
    std::string target;
  } cases[] = {
      {"/pipeline/projects/P/stages/S/logs", logs,
       "/v1/pipeline/projects/P/stages/S/logs?from=0&query=a+b%26c%2B&since=2022-03-29T16%3A35%3A00%2B02%3A00&size=100"},
      {"/x", {{"size", {"50"}}, {"from", {"0"}}, {"query", {"a b&c"}}}, "/v1/x?from=0&query=a+b%26c&size=50"},
      {"/x", {{"filter[name]", {"x[1]"}}, {"tag", {"a", "b"}}}, "/v1/x?filter[name]=x%5B1%5D&tag=a&tag=b"},
      {"/x?b=own&a=1", {{"b", {"added"}}}, "/v1/x?a=1&b=own&b=added"},
      {"//pipeline/projects/P/stages", {{"archived", {"false"}}}, "/v1//pipeline/projects/P/stages?archived=false"},
      {"/pipeline/projects/p/stages/..", {}, "/v1/pipeline/projects/p/stages/.."},
      {"/pipeline/projects/a%2Fb/./c", {}, "/v1/pipeline/projects/a%2Fb/./c"},
  };
  // The ASSERT leaves the test at the first failed call; going on would compare the target of an
  // earlier row's request.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_FALSE(Call("GET", Base() + c.path, std::nullopt, {}, c.query));
    EXPECT_EQ(fake.Last().target, c.target);
  }
}

// The operation's headers and the configured defaults are added to each other, not overridden: a
// name set by both is sent twice. Lines with the same name stand together at the place where the
// name first appeared.
TEST_F(ClientRequest, HeaderLinesFromOperationConfigurationAndContext) {
  cfg->DefaultHeader = {{"Authorization", "access-key kid:ks"}, {"Content-Type", "application/json"},
                        {"Accept", "application/json"}};
  ASSERT_FALSE(Call("GET", Base() + "/pipeline/projects/P/stages", std::nullopt, {{"Accept", "application/json"}}));
  // Accept comes from both sources and leads. User-Agent follows the operation's headers, then
  // come the defaults that bring a new name, in the sorted order of their map.
  EXPECT_THAT(Lines(fake.Last()), ElementsAre("Accept: application/json", "Accept: application/json",
                                              "User-Agent: Vandrel-CLI/test-version", "Authorization: access-key kid:ks",
                                              "Content-Type: application/json"));

  ASSERT_FALSE(Call("PUT", Base() + "/users/_/access-keys/k1", JsonBody("{}"),
                    {{"Accept", "application/json"}, {"Content-Type", "application/json"}}));
  // The operation now sets Content-Type too, so both of its lines move ahead of User-Agent; in the
  // GET above it came from the defaults alone and stood last.
  EXPECT_THAT(Lines(fake.Last()),
              ElementsAre("Accept: application/json", "Accept: application/json", "Content-Type: application/json",
                          "Content-Type: application/json", "User-Agent: Vandrel-CLI/test-version",
                          "Authorization: access-key kid:ks"));

  // The client refers to its configuration: a later replacement reaches the next request, once.
  cfg->AddDefaultHeader("Authorization", "Bearer renewed");
  // Lower case on purpose: the name is recorded as X-Trace, and since lower-case letters sort
  // after capitals in the default header map, it is also the last header sent.
  cfg->AddDefaultHeader("x-trace", "1");
  ASSERT_FALSE(Call("GET", Base() + "/users/_"));
  EXPECT_EQ(fake.Last().HeaderValues("Authorization"), std::vector<std::string>{"Bearer renewed"});
  EXPECT_EQ(fake.Last().HeaderValues("X-Trace"), std::vector<std::string>{"1"});
  EXPECT_EQ(fake.Last().headers.back().name, "X-Trace");

  // A token in the context does not replace the default Authorization header. Both are sent, the
  // context's line first.
  ASSERT_FALSE(Call("GET", Base() + "/users/_", std::nullopt, {}, {}, {}, {},
                    Context().WithValue(vandrel::ContextAccessToken, std::string("t"))));
  EXPECT_EQ(fake.Last().HeaderValues("Authorization"), (std::vector<std::string>{"Bearer t", "Bearer renewed"}));
  // The token must be a string. An int under the same key adds no header and raises no error,
  // which leaves just the configured line.
  ASSERT_FALSE(Call("GET", Base() + "/users/_", std::nullopt, {}, {}, {}, {},
                    Context().WithValue(vandrel::ContextAccessToken, 5)));
  EXPECT_EQ(fake.Last().HeaderValues("Authorization"), std::vector<std::string>{"Bearer renewed"});
}

// Scheme and host, port included, are swapped for the configured ones, while the path and the
// URL's own query stay. Names under .invalid do not resolve, so the request can reach the fake
// only if the override took effect.
TEST_F(ClientRequest, HostAndSchemeOverride) {
  cfg->Host = "127.0.0.1:" + std::to_string(fake.Port());
  cfg->Scheme = "http";
  ASSERT_FALSE(Call("GET", "https://elsewhere.invalid:9/v1/p?x=1", std::nullopt, {}, {{"y", {"2"}}}));
  EXPECT_EQ(fake.Last().target, "/v1/p?x=1&y=2");
}

TEST_F(ClientRequest, BodyEncodings) {
  support::TempDir dir;
  std::string upload = dir.Path() + "/notes.txt";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the multipart case reads it.
  std::ofstream(upload) << "file content";
  // Without a Content-Type header the type follows the body: JSON for a record, text/plain for
  // text, and for bytes the content itself, so "%PDF-1.4" gives application/pdf. In the multipart
  // case a form key starting with "@" names a file to upload, a file name loses its directory
  // ("dir/a.bin" becomes "a.bin") and a file without bytes is dropped.
  struct Case {
    const char* name;
    std::optional<PostBody> body;
    Params headers;
    QueryValues form;
    std::vector<vandrel::formFile> files;
    std::string contentType;  // prefix
    std::vector<std::string> bodyParts;
  } cases[] = {
      {"json ends with one line break", JsonBody(R"({"secret":"s\u003c\u0026\u003e"})"),
       {{"Content-Type", "application/json"}}, {}, {}, "application/json",
       {"{\"secret\":\"s\\u003c\\u0026\\u003e\"}\n"}},
      {"record without a type", JsonBody("null"), {}, {}, {}, "application/json; charset=utf-8", {"null\n"}},
      {"text", PostBody::Text("plain"), {}, {}, {}, "text/plain; charset=utf-8", {"plain"}},
      {"bytes", PostBody::Bytes("%PDF-1.4"), {}, {}, {}, "application/pdf", {"%PDF-1.4"}},
      {"url-encoded form", std::nullopt, {{"Content-Type", "application/x-www-form-urlencoded"}},
       {{"b", {"x y"}}, {"a", {"1", "2"}}}, {}, "application/x-www-form-urlencoded", {"a=1&a=2&b=x+y"}},
      {"multipart", std::nullopt, {{"Content-Type", "multipart/form-data"}}, {{"field", {"v"}}, {"@doc", {upload}}},
       {{"bytes", "dir/a.bin", "part"}, {"", "skipped.bin", "empty"}}, "multipart/form-data; boundary=",
       {"Content-Disposition: form-data; name=\"field\"\r\n\r\nv\r\n",
        "Content-Disposition: form-data; name=\"doc\"; filename=\"notes.txt\"\r\nContent-Type: "
        "application/octet-stream\r\n\r\nfile content\r\n",
        "name=\"part\"; filename=\"a.bin\"\r\nContent-Type: application/octet-stream\r\n\r\nbytes\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(Call("POST", Base() + "/b", c.body, c.headers, {}, c.form, c.files));
    auto seen = fake.Last();
    // The multipart type with its boundary must take the place of the operation's plain
    // "multipart/form-data", not join it as a second line.
    ASSERT_EQ(seen.HeaderValues("Content-Type").size(), 1u);
    EXPECT_THAT(seen.Header("Content-Type"), testing::StartsWith(c.contentType));
    EXPECT_EQ(seen.HeaderValues("Content-Length"), std::vector<std::string>{std::to_string(seen.body.size())});
    for (const auto& part : c.bodyParts) EXPECT_THAT(seen.body, HasSubstr(part));
    if (c.contentType.rfind("multipart", 0) == 0) {
      // The expected prefix ends in "boundary=", so what remains of the header is the boundary
      // itself.
      std::string boundary = seen.Header("Content-Type").substr(c.contentType.size());
      EXPECT_EQ(boundary.size(), 60u);
      EXPECT_THAT(seen.body, testing::EndsWith("\r\n--" + boundary + "--\r\n"));
      EXPECT_THAT(seen.body, testing::Not(HasSubstr("skipped.bin")));
    } else if (c.bodyParts.size() == 1) {
      // A substring match would also accept extra bytes, such as a second line break after the
      // JSON, so single-part bodies are compared whole.
      EXPECT_EQ(seen.body, c.bodyParts[0]);
    }
  }
}

// The bad port in the URL is there to lose: the rows that combine it with a body, form or upload
// error expect that other error, which shows that the URL is parsed last. The second row also has
// a form conflict, yet reports the body type, so the body is encoded before the form is looked at.
TEST_F(ClientRequest, PreparationErrorsInStepOrder) {
  std::string badURL = "http://127.0.0.1:x/v1";
  struct Case {
    const char* name;
    std::string path;
    std::optional<PostBody> body;
    Params headers;
    QueryValues form;
    std::vector<vandrel::formFile> files;
    std::string error;
  } cases[] = {
      {"empty text as json", badURL, PostBody::Text(""), {{"Content-Type", "application/json"}}, {{"a", {"1"}}}, {},
       "invalid body type application/json\n"},
      {"record under a form type", badURL, JsonBody("{}"), {{"Content-Type", "application/x-www-form-urlencoded"}},
       {{"a", {"1"}}}, {}, "invalid body type application/x-www-form-urlencoded\n"},
      {"text and url-encoded form", badURL, PostBody::Text("t"),
       {{"Content-Type", "application/x-www-form-urlencoded"}}, {{"a", {"1"}}}, {},
       "Cannot specify postBody and x-www-form-urlencoded form at the same time."},
      {"text and multipart form", badURL, PostBody::Text("t"), {{"Content-Type", "multipart/form-data"}},
       {{"a", {"1"}}}, {}, "Cannot specify postBody and multipart form at the same time."},
      {"text and files", badURL, PostBody::Text("t"), {}, {}, {{"x", "f", "file"}},
       "Cannot specify postBody and multipart form at the same time."},
      {"missing upload", badURL, std::nullopt, {{"Content-Type", "multipart/form-data"}},
       {{"@doc", {"/nonexistent/x"}}}, {}, "open /nonexistent/x: No such file or directory"},
      {"bad port", badURL, std::nullopt, {}, {}, {}, "parse \"http://127.0.0.1:x/v1\": invalid port \":x\" after host"},
      {"control character", "http://h/\n", std::nullopt, {}, {}, {},
       "parse \"http://h/\n\": invalid control character in URL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is const, so preparation gets a mutable copy of its headers.
    Params headers = c.headers;
    auto prepared = client->prepareRequest(std::nullopt, c.path, "POST", c.body, headers, {}, c.form, c.files);
    EXPECT_EQ(prepared.err.Message(), c.error);
  }
  EXPECT_TRUE(fake.Requests().empty());
}

// JSON wins wherever it stands in the list, in any letter case, and is returned in lower case.
// Without it, the content type is the first entry, while Accept joins the whole list with commas.
TEST(ClientHelpers, SelectHeadersAndErrorText) {
  EXPECT_EQ(vandrel::selectHeaderContentType({}), "");
  EXPECT_EQ(vandrel::selectHeaderContentType({"text/plain", "Application/JSON"}), "application/json");
  EXPECT_EQ(vandrel::selectHeaderContentType({"text/plain", "text/csv"}), "text/plain");
  EXPECT_EQ(vandrel::selectHeaderAccept({}), "");
  EXPECT_EQ(vandrel::selectHeaderAccept({"text/plain", "APPLICATION/json"}), "application/json");
  EXPECT_EQ(vandrel::selectHeaderAccept({"text/plain", "text/csv"}), "text/plain,text/csv");
  EXPECT_EQ(vandrel::formatErrorMessage(" 404 Not Found \r\n", std::any()), "404 Not Found");

  vandrel::Error e = vandrel::MakeError<vandrel::GenericOpenAPIError>("{}", "404 Not Found", std::any(7));
  // The typed error must still be found beneath the added prefix, and its own text stays free of
  // that prefix.
  const auto* generic = vandrel::WrapPrefix("Failed to get stages", e).As<vandrel::GenericOpenAPIError>();
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->Error(), "404 Not Found");
  EXPECT_EQ(generic->Body(), "{}");
  EXPECT_EQ(std::any_cast<int>(generic->Model()), 7);
}

}  // namespace
