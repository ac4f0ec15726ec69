// The access key's intake and the plain-http refusal, as tables.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "mcp/access_key.hpp"
#include "mcp/token_source.hpp"
#include "vandrel/url.hpp"

namespace {

// The lambda holds its own copy of the value, so it outlives the argument. A lookup of another
// name reads as undefined, which is not the same as set but empty.
mcp::Getenv Env(std::optional<std::string> value) {
  return [value](const std::string& name) { return name == "VANDREL_ACCESS_KEY" ? value : std::nullopt; };
}

TEST(AccessKey, Intake) {
  // Both texts start with a space because the expected error puts the source's name, the variable
  // or the flag, in front.
  const std::string blank =
      " is set but empty; set it to '<key-id>:<secret>' or remove it to use the `vandrel login` session";
  const std::string malformed = " is not a valid access key; expected '<key-id>:<secret>'";
  // A flag that is set wins over the variable even when it is empty or malformed, with no fallback
  // to a good variable. Outer white space is trimmed, both sides of the colon must be non-empty,
  // and further colons belong to the secret, as in "abc:d:e". With neither source there is an
  // empty key and no error.
  struct Case {
    bool flagSet;
    std::string flag;
    std::optional<std::string> env;
    std::string key;
    std::string err;
  } cases[] = {
      {false, "", "  abc:def  ", "abc:def", ""},
      {false, "", "\tabc:d:e\n", "abc:d:e", ""},
      {false, "", "abc:", "", "VANDREL_ACCESS_KEY" + malformed},
      {false, "", ":def", "", "VANDREL_ACCESS_KEY" + malformed},
      {false, "", "abc", "", "VANDREL_ACCESS_KEY" + malformed},
      {false, "", "", "", "VANDREL_ACCESS_KEY" + blank},
      {false, "", "   ", "", "VANDREL_ACCESS_KEY" + blank},
      {true, "", "good:one", "", "--access-key" + blank},
      {true, "good:one", "bad", "good:one", ""},
      {true, "bad", "good:one", "", "--access-key" + malformed},
      {false, "ignored:flag", std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    vandrel::Result<std::string> got = mcp::ResolveAccessKey(c.flagSet, c.flag, Env(c.env));
    EXPECT_EQ(got.value, c.key) << c.flag << "|" << c.env.value_or("<undefined>");
    EXPECT_EQ(got.err.Message(), c.err) << c.flag << "|" << c.env.value_or("<undefined>");
  }
}

TEST(AccessKey, PlainHttpOnlyToThisMachine) {
  struct Case {
    std::string endpoint;
    bool refused;
  } cases[] = {
      {"http://localhost:8080/v1", false}, {"http://127.0.0.1:9/v1", false},   {"http://127.9.9.9:9", false},
      {"http://[::1]:9/v1", false},        {"HTTP://127.0.0.1:9", false},      {"https://remote.invalid", false},
      {"HTTPS://remote.invalid:1", false}, {"http://remote.invalid:8080", true}, {"http://LOCALHOST:9", true},
      {"http://127.1:9", true},            {"http://[::2]:9", true},           {"http://128.0.0.1", true},
      {"http://localhost.evil.invalid", true},
      // Only the forms that every system reads as the loopback.
      {"http://[0:0:0:0:0:0:0:1]:9", false}, {"http://[0::0:1]:9", false},  {"http://[::ffff:127.0.0.1]:9", true},
      {"http://[1::1]:9", true},             {"http://[::1:1]:9", true},    {"http://0177.0.0.1", true},
      {"http://127.0.0.01", true},           {"http://127.0.0.256", true},  {"http://127.0.0.1.1", true},
      {"http://127.-0.0.1", true},           {"http://127.0x0.0.1", true},
  };
  for (const Case& c : cases) {
    vandrel::Result<vandrel::ParsedURL> parsed = vandrel::ParseURL(c.endpoint);
    ASSERT_FALSE(parsed.err) << c.endpoint;
    EXPECT_EQ(mcp::isPlainHTTPToRemoteHost(parsed.value), c.refused) << c.endpoint;
  }
  // The message names host and port but leaves out the path "/v1".
  EXPECT_EQ(mcp::CheckAccessKeyTransport(vandrel::ParseURL("http://remote.invalid:8080/v1").value).Message(),
            "refusing to send an access key over plain http to remote.invalid:8080; use an https endpoint (plain "
            "http is only accepted for localhost)");
}

}  // namespace
