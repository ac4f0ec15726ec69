// A manifest from YAML or JSON to the JSON the validator takes, its bounds, and the validation
// call.

#include <gtest/gtest.h>
#include <yaml-cpp/binary.h>

#include "on_fake.hpp"
#include "operations/manifest.hpp"
#include "operations/manifest_json.hpp"

namespace {

using ops_test::Of;
using operations::ManifestToJson;

// Row of the conversion tables, read by Check. An empty `json` is free to mean an error because
// even an empty manifest converts to a text, "null".
struct Case {
  const char* name;
  std::string manifest;
  std::string json;   // empty: an error
  std::string error;  // the whole error text, or its start when it ends in "..."
};

// Compares both the text and the error on every row, so a success must carry no error and a
// failure must leave no partial text behind.
void Check(const Case& c) {
  auto got = ManifestToJson(c.manifest);
  EXPECT_EQ(got.text, c.json) << c.name;
  // The "..." form pins the start alone, where the rest is left open: "failed to parse manifest:
  // ..." compares the first 26 characters. The size test keeps a bare "..." from matching
  // everything.
  if (c.error.size() > 3 && c.error.ends_with("...")) {
    EXPECT_EQ(got.err.Message().substr(0, c.error.size() - 3), c.error.substr(0, c.error.size() - 3)) << c.name;
  } else {
    EXPECT_EQ(got.err.Message(), c.error) << c.name;
  }
}

TEST(ManifestJson, ConvertsYamlAndJson) {
  const Case cases[] = {
      {"types survive", "ports: [8080]\nsticky: true\nname: \"1\"\n", R"({"name":"1","ports":[8080],"sticky":true})", ""},
      {"block collections",
       "components:\n  - name: web\n    env:\n      - name: A\n        value: x y\n  - name: db\n",
       R"({"components":[{"env":[{"name":"A","value":"x y"}],"name":"web"},{"name":"db"}]})", ""},
      {"core schema scalars",
       "a: ~\nb: null\nc: 1.5\nd: -7\ne: 0x1F\nf: 0o17\ng: 1e3\nh: yes\ni: 'true'\nj: False\nk: +12\nl: \nm: 007\n",
       R"({"a":null,"b":null,"c":1.5,"d":-7,"e":31,"f":15,"g":1000,"h":"yes","i":"true","j":false,"k":12,"l":null,"m":7})",
       ""},
      {"whole numbers stay exact",
       "a: 18446744073709551615\nb: -9223372036854775808\nc: 123456789012345678901234567890\nd: -000123456789012345678901234567890\n",
       R"({"a":18446744073709551615,"b":-9223372036854775808,"c":123456789012345678901234567890,"d":-123456789012345678901234567890})",
       ""},
      {"explicit string tag", "a: !!str 123\nb: !!str true\n", R"({"a":"123","b":"true"})", ""},
      {"quoted keys are texts", "'1': one\n\"true\": t\n", R"({"1":"one","true":"t"})", ""},
      {"anchors and aliases", "base: &b {x: 1, y: [a]}\nuse: *b\nlist: [*b, &s two, *s]\n",
       R"({"base":{"x":1,"y":["a"]},"list":[{"x":1,"y":["a"]},"two","two"],"use":{"x":1,"y":["a"]}})", ""},
      {"json text", R"({"a": [1, "two", {"b": null}], "c": 2.5})", R"({"a":[1,"two",{"b":null}],"c":2.5})", ""},
      {"a scalar document", "hello world", R"("hello world")", ""},
      {"the empty text is null", "", "null", ""},
      {"only a comment is null", "# nothing\n", "null", ""},
      {"one document with markers", "---\na: 1\n...\n", R"({"a":1})", ""},
      {"html-sensitive text", "a: <b>&\n", R"({"a":"\u003cb\u003e\u0026"})", ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ManifestJson, RefusesWhatJsonCannotHoldOrIsNotOneDocument) {
  const Case cases[] = {
      {"integer key", "1: x\n", "", "failed to encode manifest data: mapping key 1 at line 1 is not a string"},
      {"boolean key", "a:\n  true: x\n", "", "failed to encode manifest data: mapping key true at line 2 is not a string"},
      {"sequence key", "? [a]\n: 1\n", "", "failed to encode manifest data: mapping key (a sequence) at line 1 is not a string"},
      {"null key", "~: x\n", "", "failed to encode manifest data: mapping key null at line 1 is not a string"},
      {"infinity", "a: .inf\n", "", "failed to encode manifest data: ..."},
      {"not yaml", "a: [1, 2\n", "", "failed to parse manifest: ..."},
      {"bad indentation", "a: 1\n b: 2\n", "", "failed to parse manifest: ..."},
      {"two documents", "a: 1\n---\nb: 2\n", "",
       "failed to parse manifest: the manifest holds more than one document"},
      {"duplicate key", "a: 1\nb: 2\na: 3\n", "", "failed to parse manifest: line 3: mapping key \"a\" already defined"},
      {"unknown alias", "a: *nope\n", "", "failed to parse manifest: ..."},
  };
  for (const Case& c : cases) Check(c);
}

// Gives an empty text for zero times.
std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(ManifestJson, BoundsOutsideInput) {
  // Nine levels of nine aliases each: a few hundred bytes that would expand to 387 million values.
  std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x]\n";
  // Each list names the one before it nine times, eight with a comma and one without. So a1 stands
  // for 81 values, a2 for 729, and a5 already for 531441, past the bound of 100000, while the text
  // itself stays tiny.
  for (int i = 1; i <= 9; ++i) {
    std::string prev = "*a" + std::to_string(i - 1);
    laughs += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + Repeat(prev + ", ", 8) + prev + "]\n";
  }
  // The anchored list is 60 deep and the alias sits inside 60 more. Neither part passes 100 alone,
  // but `b` reaches 120 once the alias is followed, so the depth must be counted through aliases.
  std::string deepAnchor = "a: &d " + Repeat("[", 60) + Repeat("]", 60) + "\nb: " + Repeat("[", 60) + "*d" +
                           Repeat("]", 60) + "\n";
  // Each refused text breaks a different bound or reaches it by a different way. The oversized one
  // is three bytes over, for the "a: " before the filling. The last row shows that exactly 100
  // levels still convert, so the depth bound is inclusive.
  const Case cases[] = {
      {"billion laughs", laughs, "", "failed to parse manifest: aliases expand to more than 100000 values"},
      {"deep flow nesting", Repeat("[", 100000) + Repeat("]", 100000), "",
       "failed to parse manifest: the manifest nests deeper than 100 levels"},
      {"deep block nesting", [] {
         std::string s;
         // Two more spaces on each line put every `k:` inside the one before, 150 levels in all.
         // The text is about 22800 bytes, far below the size bound, so it is the depth that
         // refuses it.
         for (int i = 0; i < 150; ++i) s += std::string(i * 2, ' ') + "k:\n";
         return s;
       }(), "", "failed to parse manifest: the manifest nests deeper than 100 levels"},
      {"depth through an alias", deepAnchor, "", "failed to parse manifest: the manifest nests deeper than 100 levels"},
      {"a node holding its own alias", "a: &s [1, *s]\n", "", "failed to parse manifest: ..."},
      {"too large", "a: " + std::string(operations::kManifestMaxBytes, 'x'), "",
       "failed to parse manifest: the manifest is larger than 1048576 bytes"},
      {"just within the depth", Repeat("[", 100) + Repeat("]", 100), Repeat("[", 100) + Repeat("]", 100), ""},
  };
  for (const Case& c : cases) Check(c);
}

class Validate : public ops_test::OnFake {
 protected:
  const std::string kPath = "/v1/pipeline/validators/manifest";
  // The manifest the validator received, decoded from its base64.
  std::string Received() {
    // Looks at the latest request alone, so it has to be called before anything else is sent. A
    // body without the field throws and fails the test.
    auto body = nlohmann::json::parse(fake.Last().body);
    auto bytes = YAML::DecodeBase64(body.at("manifest_base64").get<std::string>());
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(Validate, SendsTheJsonInBase64) {
  const std::string verdict = R"({"messages":[{"message":"valid","type":"info"}]})";
  ReplyJson("POST", kPath, verdict);
  // The manifest goes in as YAML and the request holds its JSON, so conversion happens before the
  // call and the platform is not asked to read YAML.
  auto got = Of(operations::ValidateManifest(ctx, *client, {"version: \"1\"\ncomponents:\n  - name: web\n    ports: [8080]\n"}));
  EXPECT_EQ(got.error, "");
  EXPECT_EQ(got.result, verdict);
  EXPECT_EQ(fake.Last().method, "POST");
  // Both sides are parsed, so key order and spacing do not matter here.
  EXPECT_EQ(nlohmann::json::parse(Received()),
            nlohmann::json::parse(R"({"version":"1","components":[{"name":"web","ports":[8080]}]})"));

  (void)operations::ValidateManifest(ctx, *client, {""});  // only the request body counts
  // An empty manifest is sent rather than refused, since the conversion gives the JSON null for
  // it.
  EXPECT_EQ(nlohmann::json::parse(fake.Last().body).at("manifest_base64"), "bnVsbA==");

  // Several error messages in one answer are joined with "; " in their order.
  ReplyJson("POST", kPath,
            R"({"messages":[{"type":"error","message":"m1"},{"type":"error","message":"m2"}]})", 400);
  EXPECT_EQ(Of(operations::ValidateManifest(ctx, *client, {"a: 1"})).error, "failed to validate manifest: m1; m2");

  // A manifest that cannot be converted must end the call with the conversion's own error, without
  // the "failed to validate manifest" context. The mark leaves out the requests made above, so the
  // empty list proves that neither bad manifest was sent.
  std::size_t mark = Mark();
  EXPECT_EQ(Of(operations::ValidateManifest(ctx, *client, {"1: x"})).error,
            "failed to encode manifest data: mapping key 1 at line 1 is not a string");
  EXPECT_EQ(Of(operations::ValidateManifest(ctx, *client, {"a: [1"})).error.substr(0, 26),
            "failed to parse manifest: ");
  EXPECT_TRUE(SentFrom(mark).empty());
}

}  // namespace
