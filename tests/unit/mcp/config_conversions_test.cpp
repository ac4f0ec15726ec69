// The config tools' conversions: values the agent gives, values it reads back, what counts as
// text, and the ingress configuration rebuilt from its input.

#include "mcp/config_conversions.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The function takes a key, a plain value and a base64 value, at most one of the two non-empty,
// and returns the base64 to store or an error that quotes the key.
TEST(EncodeConfigDataValue, GivesOneCanonicalBase64OrNamesTheEntry) {
  struct Case {
    const char* key;
    std::string value, valueBase64;
    const char* want;  // the stored value, or the error
    bool fails;
  };
  // Plain text is encoded as its UTF-8 bytes. Base64 input may hold CR and LF, but a space is
  // illegal. Error offsets count the skipped line breaks: in "YW\nJ!" the bad character is at byte
  // 4, not 3. For "/x==", x is 49 (110001) and w is 48 (110000); only the top two bits belong to
  // the byte 0xFF, so both decode alike. With both values empty the result is an empty value, not
  // an error.
  const Case cases[] = {
      {"A", "abc", "", "YWJj", false},
      {"A", "\xc3\xa9", "", "w6k=", false},
      {"A", "", "YWJj", "YWJj", false},
      {"A", "", "YWJj\n", "YWJj", false},
      {"A", "", "YW\r\nJj\r\n", "YWJj", false},
      // Unused bits of the last character are dropped, so equivalent texts store alike.
      {"A", "", "/x==", "/w==", false},
      {"A", "", "", "", false},
      {"A", "", "YWJ", R"(config-data "A" value_base64 is not valid base64: illegal base64 data at input byte 0)", true},
      {"A", "", "YW\nJ!", R"(config-data "A" value_base64 is not valid base64: illegal base64 data at input byte 4)", true},
      {"A", "", "YWJj YWJj", R"(config-data "A" value_base64 is not valid base64: illegal base64 data at input byte 4)", true},
      {"A", "abc", "YWJj", R"(config-data "A" must use either value or value_base64, not both)", true},
      {"a\"b\n", "x", "eA==", R"(config-data "a\"b\n" must use either value or value_base64, not both)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value + " " + c.valueBase64);
    auto [value, err] = mcp::encodeConfigDataValue(c.key, c.value, c.valueBase64);
    // On failure the value must be absent as well, so a caller can't go on with a half-made one.
    if (c.fails) {
      EXPECT_EQ(err.Message(), c.want);
      EXPECT_FALSE(value);
    } else {
      EXPECT_FALSE(err) << err.Message();
      EXPECT_EQ(value, std::optional<std::string>(c.want));
    }
  }
}

TEST(IsPrintableConfigData, TextIsLettersMarksNumbersPunctuationSymbolsAndWhiteSpace) {
  struct Case {
    std::string bytes;
    bool text;
  };
  // One row for each accepted class comes first, then what must be refused. U+FFFC and U+FFFD
  // differ in their last byte only: the first counts as text, while the second is refused although
  // correctly encoded. The row with a zero byte gives its length, since a string built from the
  // bare literal would end at that byte.
  const Case cases[] = {
      {"", true},
      {"plain ASCII, with punctuation: ~!@#$%^&*()", true},
      {"\xce\xa9\xd0\xb6\xe4\xb8\xad", true},      // L: Ω ж 中
      {"e\xcc\x81\xe0\xa4\x95\xe0\xa4\xbe", true},  // M: combining acute, Devanagari vowel sign
      {"\xc2\xbd\xd9\xa3\xe2\x85\xa0", true},      // N: ½ ٣ Ⅰ
      {"\xc2\xa1\xc2\xab\xe2\x80\x94", true},      // P: ¡ « —
      {"\xe2\x82\xac\xe2\x88\x91\xf0\x9f\x98\x80\xef\xbf\xbc", true},  // S: € ∑ 😀 U+FFFC
      {"\t\n\v\f\r ", true},
      {"\xc2\x85\xc2\xa0\xe1\x9a\x80\xe2\x80\x8a\xe2\x80\xa8\xe2\x80\xa9\xe3\x80\x80", true},  // White_Space
      {std::string("a\0b", 3), false},
      {"\x1b[0m", false},
      {"\x7f", false},
      {"\xc2\x86", false},          // a Latin-1 control that is not white space
      {"\xe2\x80\x8b", false},      // Cf: zero width space
      {"\xc2\xad", false},          // Cf: soft hyphen
      {"\xee\x80\x80", false},      // Co: private use
      {"\xcd\xb8", false},          // Cn: unassigned U+0378
      {"\xef\xbf\xbd", false},      // U+FFFD itself
      {"ok\xff", false},            // invalid byte
      {"\xc3", false},              // truncated sequence
      {"\xc0\x80", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
  };
  // A failing row is identified by its byte count. The bytes themselves can't go through json,
  // which throws when it has to print invalid UTF-8.
  for (const Case& c : cases) EXPECT_EQ(mcp::isPrintableConfigData(c.bytes), c.text) << json(c.bytes.size());
}

TEST(ConfigDataOutputFromAPI, TextComesBackAsTextAndTheRestAsBase64) {
  struct Case {
    std::optional<std::string> stored;
    const char* want;
  };
  // Text is decoded into value; other bytes keep their base64 and gain the binary flag. "/wA=" is
  // FF 00, which is not text. "77+9" is EF BF BD, a well-formed U+FFFD, and still comes back as
  // binary. A stored empty string yields an empty value, whereas an absent one yields the key
  // alone.
  const Case cases[] = {
      {"YWJj", R"({"key":"K","value":"abc"})"},
      {"/wA=", R"({"key":"K","value_base64":"/wA=","binary":true})"},
      {"", R"({"key":"K","value":""})"},
      {"YQliCmM=", R"({"key":"K","value":"a\tb\nc"})"},
      {"AA==", R"({"key":"K","value_base64":"AA==","binary":true})"},
      {"77+9", R"({"key":"K","value_base64":"77+9","binary":true})"},
      {std::nullopt, R"({"key":"K"})"},
  };
  for (const Case& c : cases) {
    vandrel::ConfigurationData entry;
    entry.SetKey("K");
    // Set through the field so that the row without a value can leave it absent.
    entry.Value_ = c.stored;
    auto [out, err] = mcp::configDataOutputFromAPI({entry}, true);
    ASSERT_FALSE(err) << err.Message();
    ASSERT_EQ(out->size(), 1u);
    EXPECT_EQ(json::parse(out->front().MarshalJSON().value), json::parse(c.want)) << c.want;

    // With false as the second argument the same entry gives its key alone, with neither a value
    // nor a binary flag, whatever is stored.
    auto keysOnly = mcp::configDataOutputFromAPI({entry}, false);
    ASSERT_TRUE(keysOnly.value);
    EXPECT_EQ(keysOnly.value->front().MarshalJSON().value, R"({"key":"K"})");
  }
}

// The valid entry stands first, so the missing output shows that entries already converted are
// dropped when a later one fails.
TEST(ConfigDataOutputFromAPI, AValueThatIsNotBase64FailsTheWholeList) {
  vandrel::ConfigurationData good, bad;
  good.SetKey("A");
  good.SetValue("YWJj");
  bad.SetKey("K");
  bad.SetValue("%%%");
  auto [out, err] = mcp::configDataOutputFromAPI({good, bad}, true);
  EXPECT_EQ(err.Message(), R"(config-data "K" value is not valid base64: illegal base64 data at input byte 0)");
  EXPECT_FALSE(out);
  // Without values nothing is decoded, so the same bad entry passes.
  EXPECT_FALSE(mcp::configDataOutputFromAPI({good, bad}, false).err);
}

// Encodes through the type's own MarshalJSON and parses the result, so comparisons ignore key
// order. It uses EXPECT because gtest's ASSERT macros need a function that returns void; after an
// encoding error it still goes on to parse.
json Encoded(const vandrel::IngressConfiguration& configuration) {
  vandrel::Result<std::string> text = configuration.MarshalJSON();
  EXPECT_FALSE(text.err) << text.err.Message();
  return json::parse(text.value);
}

TEST(IngressConfigFromInput, WritesWhatWasGivenAndNothingElse) {
  // This entry leaves most fields unset and the next one sets them to zero, empty or false. The
  // expected JSON omits the former and writes the latter, so presence decides, not the value.
  mcp::IngressEntryInput entry;
  entry.Port = 8080;
  entry.Host = "h";
  mcp::IngressEntryInput full;
  full.Port = 0;
  full.Provider = "";
  full.AuthProvider = "auth";
  full.AllowedIps = vandrel::List<std::string>{};
  full.Fqdn = "a.example";
  full.Path = "/x";
  full.Sticky = false;
  mcp::IngressComponentInput web{"web", vandrel::List<mcp::IngressEntryInput>{entry, full}};
  // Empty lists are not all treated alike: this component's empty ingresses are left out, while
  // the empty allowed_ips and groups are written as []. The empty name is written too.
  mcp::IngressComponentInput bare{"", vandrel::List<mcp::IngressEntryInput>{}};

  mcp::AuthProviderInput basic;
  basic.Name = "auth";
  basic.Type = "basic_auth";
  // An empty password becomes null in the output, so "kept" is sent as null and "u" as "p".
  basic.Users = vandrel::Map<std::string>{{"u", "p"}, {"kept", ""}};
  mcp::AuthProviderInput oidc;
  oidc.Type = "oidc";
  oidc.ClientId = "c";
  oidc.ClientSecret = "s";
  oidc.TlsVerify = false;
  oidc.OauthScopes = vandrel::List<std::string>{"openid"};
  oidc.Groups = vandrel::List<std::string>{};
  mcp::AuthProviderInput noUsers;
  noUsers.Name = "n";
  noUsers.Type = "basic_auth";
  // An empty user map is written as {}, unlike the providers that have no map at all and get no
  // users key.
  noUsers.Users = vandrel::Map<std::string>{};

  EXPECT_EQ(Encoded(mcp::ingressConfigFromInput(vandrel::List<mcp::IngressComponentInput>{web, bare},
                                                vandrel::List<mcp::AuthProviderInput>{basic, oidc, noUsers})),
            json::parse(R"({
              "components":[
                {"name":"web","ingresses":[
                  {"host":"h","port":8080},
                  {"port":0,"provider":"","auth_provider":"auth","allowed_ips":[],"fqdn":"a.example","path":"/x",
                   "sticky":false}]},
                {"name":""}],
              "local_auth_providers":[
                {"name":"auth","type":"basic_auth","users":{"u":"p","kept":null}},
                {"name":"","type":"oidc","client_id":"c","client_secret":"s","tls_verify":false,
                 "oauth_scopes":["openid"],"groups":[]},
                {"name":"n","type":"basic_auth","users":{}}]})"));

  // An absent component list and an empty one both leave out the components key, and an empty
  // provider list leaves out its own, so the result is {}.
  for (auto components : {std::optional<vandrel::List<mcp::IngressComponentInput>>(),
                          std::optional(vandrel::List<mcp::IngressComponentInput>{})}) {
    EXPECT_EQ(Encoded(mcp::ingressConfigFromInput(components, vandrel::List<mcp::AuthProviderInput>{})), json::object());
  }
}

}  // namespace
