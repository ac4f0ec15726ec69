// The fast reading against the document tree: on every text it takes, the same records, extra
// keys and error texts; the texts it leaves (malformed, beyond 64 bits, too deep) go to the tree.
#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/json_codec.hpp"
#include "vandrel/records.hpp"

namespace vandrel {
namespace {

struct FastCase {
  std::string text;
  bool fast;  // whether the fast reading takes the text
  std::string want;
  std::string (*decode)(std::string_view);
};

// What FromJsonText gives, checked against the tree, with whether the fast reading took it.
template <class T>
std::string Decode(std::string_view text) {
  T fast, tree, either;
  std::optional<Error> fastErr = FromJsonFast(text, fast);
  Error treeErr = FromJsonTree(text, tree);
  Error err = FromJsonText(text, either);
  EXPECT_EQ(err.Message(), treeErr.Message()) << text;
  EXPECT_TRUE(either == tree) << text;
  if (fastErr) {
    EXPECT_EQ(fastErr->Message(), treeErr.Message()) << text;
    EXPECT_TRUE(fast == tree) << text;
    // Equal values may still differ in how numbers are held; the written text shows it.
    EXPECT_EQ(ToJsonText(fast).value, ToJsonText(tree).value) << text;
  }
  std::string shown = err ? "error: " + err.Message() : ToJsonText(either).value;
  return (fastErr ? "fast " : "tree ") + shown;
}

const auto kUser = Decode<User>;
const auto kUsers = Decode<List<User>>;
const auto kKey = Decode<AccessKey>;
const auto kScaling = Decode<DeployedScaling>;
const auto kSummary = Decode<VulnerabilitySummary>;
const auto kAny = Decode<AnyValue>;

std::string Unmarshal(std::string_view value, std::string_view field, std::string_view type) {
  return "error: json: cannot unmarshal " + std::string(value) + " into field " + std::string(field) + " of type " +
         std::string(type);
}

TEST(FastDecode, AgreesWithTheDocumentTree) {
  const std::string key = R"({"key":"k","secret":"s","active":true,"created":"2026-01-02T03:04:05Z")";
  const std::vector<FastCase> cases = {
      // Unknown keys at any depth, in order, numbers as written (the tree reads them again).
      {R"({"uid":"u","name":"n","z":{"b":[1,-2,2.50,1E2,true,null,"\u00e9\ud83d\ude00"],"a":{}},"y":-0,"x":-0.0})", true,
       R"({"name":"n","uid":"u","x":-0.0,"y":-0,"z":{"a":{},"b":[1,-2,2.50,1E2,true,null,"é😀"]}})", kUser},
      {R"({"uid":"u","name":"n","x":1,"x":{"later":"wins"}})", true, R"({"name":"n","uid":"u","x":{"later":"wins"}})",
       kUser},
      // Letter case: a key matching only ignoring case fills the field and stays an extra key.
      {R"({"uid":"a","UID":"b","name":"n","Email":"e"})", true, R"({"Email":"e","UID":"b","email":"e","name":"n","uid":"b"})",
       kUser},
      // Keys in any order, each record of a list on its own: the search for a key starts after
      // the last one matched.
      {R"([{"email":"e","name":"n","uid":"u"},{"name":"m","uid":"v","email":"f"},{"uid":"w","email":"g","name":"o"}])",
       true, R"([{"email":"e","name":"n","uid":"u"},{"email":"f","name":"m","uid":"v"},{"email":"g","name":"o","uid":"w"}])",
       kUsers},
      {R"({"email":"e","NAME":"c","name":"n","uid":"u","Uid":"x"})", true,
       R"({"NAME":"c","Uid":"x","email":"e","name":"n","uid":"x"})", kUser},
      // Null against absent.
      {R"({"uid":null,"name":"n","email":null})", true, R"({"name":"n","uid":""})", kUser},
      {R"({"name":"n"})", true, "error: no value given for required property uid", kUser},
      {"null", true, "error: no value given for required property uid", kUser},
      {R"([{"uid":"u","name":"n"},null])", true, "error: no value given for required property uid", kUsers},
      {"null", true, "[]", kUsers},
      {key + R"(,"created":null})", true, R"({"active":true,"created":"2026-01-02T03:04:05Z","key":"k","secret":"s"})", kKey},
      {R"({"min":null})", true, "{}", kScaling},
      // Whole numbers: 64 bits on the fast reading, beyond them exactly through the tree.
      {R"({"min":-2147483648,"max":2147483647})", true, R"({"max":2147483647,"min":-2147483648})", kScaling},
      {R"({"min":-0})", true, R"({"min":0})", kScaling},
      {R"({"uid":"u","name":"n","u":18446744073709551615,"i":-9223372036854775808})", true,
       R"({"i":-9223372036854775808,"name":"n","u":18446744073709551615,"uid":"u"})", kUser},
      {R"({"uid":"u","name":"n","big":123456789012345678901234,"neg":-98765432109876543210})", false,
       R"({"big":123456789012345678901234,"name":"n","neg":-98765432109876543210,"uid":"u"})", kUser},
      {"[18446744073709551616,1]", false, "[18446744073709551616,1]", kAny},
      // Every failure text of the rules.
      {R"({"min":2147483648})", true, Unmarshal("number 2147483648", "DeployedScaling.min", "int32"), kScaling},
      {R"({"max":-9223372036854775808})", true, Unmarshal("number -9223372036854775808", "DeployedScaling.max", "int32"),
       kScaling},
      {R"({"min":99999999999999999999})", false, Unmarshal("number 99999999999999999999", "DeployedScaling.min", "int32"),
       kScaling},
      {R"({"min":1.0})", true, Unmarshal("number 1", "DeployedScaling.min", "int32"), kScaling},
      {R"({"min":-0.0})", true, Unmarshal("number -0", "DeployedScaling.min", "int32"), kScaling},
      {R"({"min":"1"})", true, Unmarshal("string", "DeployedScaling.min", "int32"), kScaling},
      {R"({"totals":{"HIGH":1e39}})", true, Unmarshal("number 1e+39", "VulnerabilitySummary.totals", "float32"), kSummary},
      {R"({"totals":{"HIGH":3.4028235e38,"LOW":null}})", true, R"({"totals":{"HIGH":3.4028235e+38,"LOW":0}})", kSummary},
      {R"({"totals":[]})", true, "error: json: cannot unmarshal array into field VulnerabilitySummary.totals of type map[string]float32",
       kSummary},
      {R"({"scanned_ts":"2026-01-02"})", true, "{}", kSummary},
      {R"({"scanned_ts":"2026-01-02T03:04:05.5+01:00"})", true, R"({"scanned_ts":"2026-01-02T03:04:05.5+01:00"})",
       kSummary},
      {key + R"(,"active":"yes"})", true, Unmarshal("string", "AccessKey.active", "bool"), kKey},
      {R"({"uid":7,"name":"n"})", true, Unmarshal("number", "User.uid", "string"), kUser},
      {"[1]", true, "error: json: cannot unmarshal array into value of type User", kUser},
      {R"({"uid":"u"})", true, "error: json: cannot unmarshal object into value of type []User", kUsers},
      // An escaped lone surrogate reads as U+FFFD, on either reading; a pair as its character, and
      // an escaped backslash before "ud800" as those letters.
      {R"(["\ud800","\udc00\uD800","a\udbff\u0041","\ud83d\ude00\ud800\ud83d\ude00","\\ud800\\\udc00"])", true,
       "[\"\xef\xbf\xbd\",\"\xef\xbf\xbd\xef\xbf\xbd\",\"a\xef\xbf\xbd" "A\",\"\xf0\x9f\x98\x80\xef\xbf\xbd\xf0\x9f\x98\x80\","
       "\"\\\\ud800\\\\\xef\xbf\xbd\"]",
       kAny},
      {R"({"uid":"\udfff","name":"n\ud800"})", true, "{\"name\":\"n\xef\xbf\xbd\",\"uid\":\"\xef\xbf\xbd\"}", kUser},
      {R"(["\ud800",])", false, "", kAny},
      // Texts that are not JSON, or too deep, keep the tree's error texts.
      {R"({"uid":"u",})", false,
       "error: json: parse error at line 1, column 12: syntax error while parsing object key - unexpected '}'; "
       "expected string literal",
       kUser},
      {"\xff", false, "", kUser},
      {R"({"uid":"u","name":"n"} x)", false, "", kUser},
      {std::string(1001, '[') + std::string(1001, ']'), false, "error: json: exceeded max depth", kAny},
  };
  for (const FastCase& c : cases) {
    std::string got = c.decode(c.text);
    EXPECT_EQ(got.substr(0, 5), c.fast ? "fast " : "tree ") << c.text;
    // An empty want: an error whose text is the tree reader's own.
    if (c.want.empty()) EXPECT_EQ(got.substr(5, 12), "error: json:") << c.text;
    else EXPECT_EQ(got.substr(5), c.want) << c.text;
  }
}

TEST(FastDecode, TakesTheDeepestDocumentTheTreeTakes) {
  std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_EQ(Decode<AnyValue>(deepest).substr(0, 6), "fast [");
}

}  // namespace
}  // namespace vandrel
