// Reading answers: decoding by content type, temporary files, and the debug dumps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/fake_platform.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "vandrel/client.hpp"

namespace {

using testing::HasSubstr;
using testing::Not;

TEST(Decode, ByContentType) {
  vandrel::APIClient client(vandrel::NewConfiguration());
  // A JSON body that does not parse fails with the JSON reading's own text.
  std::optional<vandrel::AnyValue> probe;
  // The expected text is taken from the JSON reader itself, so the test does not depend on the
  // parser's wording.
  const std::string parseError = vandrel::FromJsonText("bad", probe).Message();
  // With an empty text the last row would expect no error at all.
  ASSERT_FALSE(parseError.empty());
  // The type is matched without regard to case or parameters, and a "+json" suffix counts as JSON.
  // An empty body of an unknown type is no error and leaves the value unset; with content, the
  // same type is refused. XML is recognised but gets its own error.
  struct Case {
    const char* contentType;
    std::string body;
    std::string error;
    bool filled;  // whether the value was read
  } cases[] = {
      {"application/json", "{\"a\":1}", "", true},
      {"application/json; charset=utf-8", "{}", "", true},
      {"application/problem+json", "{}", "", true},
      {"TEXT/JSON", "{}", "", true},
      {"text/html", "{}", "undefined response type", false},
      {"", "{}", "undefined response type", false},
      {"text/html", "", "", false},
      {"", "", "", false},
      {"application/xml", "<a/>", "cannot decode an XML answer (application/xml)", false},
      {"application/json", "bad", parseError, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.contentType) + " " + c.body);
    // A new value for each row, so that one filled earlier cannot pass for a later result.
    std::optional<vandrel::AnyValue> value;
    EXPECT_EQ(client.decode(value, c.body, c.contentType).Message(), c.error);
    EXPECT_EQ(value.has_value(), c.filled);
  }
}

// A string target takes the body as it is, whatever the content type, and an empty body leaves the
// earlier text in place.
TEST(Decode, TextAndFileTargets) {
  vandrel::APIClient client(vandrel::NewConfiguration());
  std::string text = "kept";
  EXPECT_FALSE(client.decode(text, "", "text/html"));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(client.decode(text, "<b>hi</b>", "text/html"));
  EXPECT_EQ(text, "<b>hi</b>");

  support::TempDir dir;
  // Declared after dir and therefore destroyed before it, which lets go of the file before the
  // folder object ends.
  vandrel::TempFile file;
  {
    // The user's folder for temporary files: TMPDIR on POSIX systems, TMP on Windows.
    support::ScopedEnv posixTemp("TMPDIR", dir.Path()), windowsTemp("TMP", dir.Path());
    vandrel::Error err = client.decode(file, "bytes\n", "application/octet-stream");
    ASSERT_FALSE(err) << err.Message();
  }
  // Only the folder and the start of the name are fixed; the rest of the name is left open.
  EXPECT_THAT(file.Name, testing::StartsWith((std::filesystem::path(dir.Path()) / "HttpClientFile").string()));
  char buf[16] = {0};
  // Reads without seeking first, so the stream must be handed over positioned at its start. At
  // most 15 of the 16 bytes are filled, which leaves the zero that ends the string for the
  // comparison below.
  EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, file.File.get()), 6u);
  EXPECT_STREQ(buf, "bytes\n");
}

TEST(DebugDump, GoesToStandardErrorWithCredentialsMasked) {
  support::FakePlatform fake;
  fake.Script("GET", "/v1/d",
              support::Answer{200, {{"Content-Type", "application/json"}, {"Set-Cookie", "sid=server-secret"}},
                              "{\"ok\":true,\"token\":\"body-secret\"}", std::chrono::milliseconds(0), ""});
  fake.Start();
  auto cfg = vandrel::NewConfiguration();
  cfg->Debug = true;
  // Each credential has its own value, so a leak can be traced to its header. Accept is the one
  // entry that is no credential.
  cfg->DefaultHeader = {{"Authorization", "access-key kid:client-secret"}, {"Cookie", "c=cookie-secret"},
                        {"Proxy-Authorization", "Basic proxy-secret"}, {"Accept", "application/json"}};
  auto client = vandrel::NewAPIClient(cfg);
  std::map<std::string, std::string> headers;
  auto prepared = client->prepareRequest(std::nullopt, fake.Address() + "/v1/d?q=1", "GET", std::nullopt, headers, {},
                                         {}, {});
  ASSERT_FALSE(prepared.err);
  // Capturing starts right before the call and both streams are fetched before the next ASSERT,
  // which could otherwise leave the test with the streams still redirected.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  auto result = client->callAPI(prepared.value);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(result.err);
  EXPECT_EQ(out, "");
  // Stops after the colon because the port differs from run to run.
  EXPECT_THAT(err, HasSubstr("\nGET /v1/d?q=1 HTTP/1.1\r\nHost: 127.0.0.1:"));
  EXPECT_THAT(err, HasSubstr("Authorization: ***\r\n"));
  EXPECT_THAT(err, HasSubstr("Proxy-Authorization: ***\r\n"));
  EXPECT_THAT(err, HasSubstr("Cookie: ***\r\n"));
  EXPECT_THAT(err, HasSubstr("\nHTTP/1.1 200 OK\r\n"));
  EXPECT_THAT(err, HasSubstr("Set-Cookie: ***\r\n"));
  // Masking reaches into the JSON body: the token's value is replaced, while "ok" stays readable.
  EXPECT_THAT(err, HasSubstr("\r\n\r\n{\"ok\":true,\"token\":\"***\"}\n"));
  // Searches the whole dump, so a secret that shows up outside its own header is found as well.
  for (const char* secret : {"client-secret", "cookie-secret", "proxy-secret", "server-secret", "body-secret"}) {
    EXPECT_THAT(err, Not(HasSubstr(secret)));
  }
  // The answer stays whole for the caller after the dump.
  EXPECT_EQ(result.value.body, "{\"ok\":true,\"token\":\"body-secret\"}");
  EXPECT_EQ(vandrel::HeaderValue(result.value.headers, "Set-Cookie"), "sid=server-secret");
}

}  // namespace
