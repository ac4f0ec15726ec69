// Goldens of the raw output: JSON in the records' own encoding, YAML in their declared field order.

#include "utils/raw_printer.hpp"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cmath>

#include "utils/check.hpp"
#include "message/output.hpp"
#include "support/capture_output.hpp"
#include "utils/yaml_writer.hpp"
#include "vandrel/records.hpp"

namespace {

using testing_support::CapturedOutput;

// An envelope with extra keys at both depths, a nested map and a text that needs escaping.
vandrel::ApiResponse NestedEnvelope() {
  vandrel::ApiResponse envelope;
  // The call returns an error that converts to true on failure, so EXPECT_FALSE here means the
  // text decoded.
  EXPECT_FALSE(envelope.UnmarshalJSON(R"({
    "zeta": {"b": 2, "a": [1, 2.5, true, null]},
    "messages": [
      {"type": "ok", "message": "<done> & dusted", "extra": "x",
       "context": {"stage": "qa", "count": 3, "secret": "as received"}},
      {"type": "warning", "code": "W1"}
    ],
    "type": "result",
    "alpha": "true"
  })"));
  return envelope;
}

// The capture must exist before Print runs, since it collects what the builder writes; the result
// is the printed text including its trailing newline.
std::string Json(utils::Printable content) {
  CapturedOutput output;
  EXPECT_FALSE(utils::NewJSONBuilder().WithContent(std::move(content)).Print());
  return output.Out();
}

std::string Yaml(utils::Printable content) {
  CapturedOutput output;
  EXPECT_FALSE(utils::NewYAMLBuilder().WithContent(std::move(content)).Print());
  return output.Out();
}

TEST(RawPrinterTest, JsonOfNestedRecordsWithExtraKeys) {
  EXPECT_EQ(Json(NestedEnvelope()),
            R"({"alpha":"true","messages":[{"context":{"count":3,"secret":"as received","stage":"qa"},)"
            R"("extra":"x","message":"\u003cdone\u003e \u0026 dusted","type":"ok"},{"code":"W1","type":"warning"}],)"
            R"("type":"result","zeta":{"a":[1,2.5,true,null],"b":2}})"
            "\n");
}

TEST(RawPrinterTest, YamlOfNestedRecordsInFieldOrder) {
  // Declared order (type, message, messages), absent fields left out, extra keys last and sorted;
  // texts that would read as another type are quoted.
  const std::string yaml = Yaml(NestedEnvelope());
  // Unlike JSON, the extra keys stay in their own additionalproperties map, which is written as {}
  // when a record has none. Keys inside the free-form maps are sorted: the context arrives as
  // stage, count, secret and leaves as count, secret, stage. A null is written as ~, and the
  // document ends with one blank line.
  EXPECT_EQ(yaml,
            "type: result\n"
            "messages:\n"
            "  - type: ok\n"
            "    message: <done> & dusted\n"
            "    context:\n"
            "      count: 3\n"
            "      secret: as received\n"
            "      stage: qa\n"
            "    additionalproperties:\n"
            "      extra: x\n"
            "  - type: warning\n"
            "    code: W1\n"
            "    additionalproperties: {}\n"
            "additionalproperties:\n"
            "  alpha: \"true\"\n"
            "  zeta:\n"
            "    a:\n"
            "      - 1\n"
            "      - 2.5\n"
            "      - true\n"
            "      - ~\n"
            "    b: 2\n"
            "\n");

  YAML::Node doc = YAML::Load(yaml);
  std::vector<std::string> keys;
  // yaml-cpp walks a map in document order, so this checks the order of the fields and not just
  // their presence.
  for (const auto& member : doc) keys.push_back(member.first.as<std::string>());
  EXPECT_EQ(keys, (std::vector<std::string>{"type", "messages", "additionalproperties"}));
  EXPECT_EQ(doc["additionalproperties"]["alpha"].Tag(), "!");  // a quoted text, not a boolean
  EXPECT_EQ(doc["additionalproperties"]["zeta"]["a"][1].as<double>(), 2.5);
  EXPECT_TRUE(doc["additionalproperties"]["zeta"]["a"][3].IsNull());
}

// The role of the second user shows the two layouts side by side: JSON places it between name and
// uid by sorting, YAML puts it under additionalproperties. His unset email is left out of both,
// and his name "123" is quoted in YAML so that it does not read as a number.
TEST(RawPrinterTest, ListsAndMapsOfRecords) {
  vandrel::User ada;
  ada.SetUid("u1");
  ada.SetName("Ada");
  ada.SetEmail("ada@example.com");
  vandrel::User bob;
  bob.SetUid("u2");
  bob.SetName("123");
  bob.AdditionalProperties["role"] = "admin";
  std::vector<vandrel::User> users = {ada, bob};

  EXPECT_EQ(Json(users), R"([{"email":"ada@example.com","name":"Ada","uid":"u1"},{"name":"123","role":"admin","uid":"u2"}])"
                         "\n");
  EXPECT_EQ(Yaml(users),
            "- uid: u1\n  name: Ada\n  email: ada@example.com\n  additionalproperties: {}\n"
            "- uid: u2\n  name: \"123\"\n  additionalproperties:\n    role: admin\n\n");

  // std::map orders by key, so "b" is printed before "z" although it is listed second here.
  std::map<std::string, vandrel::User> byName = {{"z", ada}, {"b", bob}};
  EXPECT_EQ(Yaml(byName),
            "b:\n  uid: u2\n  name: \"123\"\n  additionalproperties:\n    role: admin\n"
            "z:\n  uid: u1\n  name: Ada\n  email: ada@example.com\n  additionalproperties: {}\n\n");
  // An empty list is written as [] in both formats; YAML still adds its closing blank line.
  EXPECT_EQ(Json(std::vector<vandrel::User>{}), "[]\n");
  EXPECT_EQ(Yaml(std::vector<vandrel::User>{}), "[]\n\n");
}

// Records are written to YAML straight, without the tree they encode to; each document of the
// table decodes into records and must come out as the tree's bytes.
template <class T>
void ExpectYamlAsTheTreeWritesIt(const T& value, std::string_view what) {
  // ordered_json keeps insertion order, so the tree holds the fields in the order they were
  // encoded. A plain json object would sort them and the comparison would fail on order alone.
  nlohmann::ordered_json tree;
  ASSERT_FALSE(vandrel::EncodeInto(value, tree)) << what;
  vandrel::Result<std::string> straight = utils::WriteYamlOf(value);
  EXPECT_FALSE(straight.err) << what;
  EXPECT_EQ(straight.value, utils::WriteYaml(tree).value) << what;
}

// Chosen when only a text is passed, with T given explicitly. A text that does not decode ends
// this helper alone, so the remaining documents of the calling test are still checked; the text
// itself labels the failure.
template <class T>
void ExpectYamlAsTheTreeWritesIt(std::string_view json) {
  T value;
  ASSERT_FALSE(vandrel::FromJsonText(json, value)) << json;
  ExpectYamlAsTheTreeWritesIt(value, json);
}

TEST(RawPrinterTest, RecordsWrittenStraightAsTheirTree) {
  // At 1100 characters the key is longer than the 1024 that YAML allows for an implicit key, so
  // both writers must also agree on how they handle such keys.
  const std::string longKey(1100, 'k');
  // The values gather texts that need care in YAML: escapes and control characters, words and
  // digits that would read as a boolean, null or number, a leading dash, and ": " or " #" inside a
  // text. The nested value adds empty lists and maps inside other lists, and a key that looks like
  // a number.
  ExpectYamlAsTheTreeWritesIt<std::vector<vandrel::Stage>>(
      R"([{"name":"a\"b\\c\n\td","type":"yes","status":"123","display_name":"Ünïcödé ✓ \u2028 \u0085 \u0007"},
          {"name":"- x","type":"","status":"a: b #c","outpost_uri":"~","deletion_due":"2026-01-02T03:04:05Z"},
          {"name":"n","type":"null","status":"0x1F","more":{"deep":[[1,[]],{},[{"k":null}]],"1.10":1.10,"e":-0}}])");
  // A JSON null decodes into an empty optional, which must be written the same way on both paths;
  // the next line does this for an empty list.
  ExpectYamlAsTheTreeWritesIt<std::optional<std::vector<vandrel::Stage>>>("null");
  ExpectYamlAsTheTreeWritesIt<std::vector<vandrel::Stage>>("[]");
  // The number 1e400 is beyond the range of a double, yet the document must still decode and be
  // written alike on both paths.
  ExpectYamlAsTheTreeWritesIt<vandrel::ApiResponse>(
      R"({"type":"result","messages":[{"type":"ok","message":"<done>","context":{"b":[true,false],"a":1e400}}],
          ")" + longKey + R"(":{"x":1}})");
  // A required list left out is null; lists and maps of texts and numbers, empty and long-keyed.
  vandrel::DeployedComponentStatus noInstances;
  // Only the name is set, and the record goes to the writer directly instead of through JSON text.
  noInstances.SetName("web");
  ExpectYamlAsTheTreeWritesIt(noInstances, "no instances");
  // The key "on" and the text "Off" are words that YAML 1.1 reads as booleans, here inside a map
  // of texts.
  ExpectYamlAsTheTreeWritesIt<vandrel::AuthProvider>(
      R"({"users":{")" + longKey + R"(":"p","on":"Off"},"oauth_scopes":[],"groups":["a","[b]"],"tls_verify":false})");
  ExpectYamlAsTheTreeWritesIt<vandrel::VulnerabilitySummary>(
      R"({"totals":{"high":0.1,"low":3,"big":1e30},"per_component":[{}],"scanned_ts":"2026-03-04T05:06:07.5Z"})");
  ExpectYamlAsTheTreeWritesIt<vandrel::ExecRequest>(R"({"command":[],"tty":true})");
  ExpectYamlAsTheTreeWritesIt<std::map<std::string, vandrel::ExecRequest>>(
      R"({"b":{"command":["sh","-c","echo: hi"]},")" + longKey + R"(":{"command":["x"]}})");
}

// Covers values whose spelling could change on the way through: a time with fraction and offset,
// integers wider than 64 bits, exponents, and texts that resemble other types.
TEST(RawPrinterTest, ScalarsTimesAndBigIntegers) {
  vandrel::AccessKey key;
  key.SetKey("k1");
  key.SetSecret("s1");
  key.SetActive(false);
  // The time must be printed as it was given, with its half second and its +01:00 offset, not
  // converted to UTC.
  key.SetCreated(vandrel::Timestamp::Parse("2026-11-10T14:03:22.5+01:00").value);
  EXPECT_EQ(Json(key), R"({"active":false,"created":"2026-11-10T14:03:22.5+01:00","key":"k1","secret":"s1"})"
                       "\n");
  EXPECT_EQ(Yaml(key),
            "key: k1\nsecret: s1\nactive: false\ncreated: \"2026-11-10T14:03:22.5+01:00\"\nadditionalproperties: {}\n\n");

  // The 30-digit integer fits no 64-bit type, and a double would lose its last digits, so it must
  // come back digit for digit. Floating values are respelled: 1.0 becomes 1 and 1e21 becomes
  // 1e+21, while 1e-7 stays as it is.
  auto parsed = vandrel::ParseJson(
      R"({"whole": 1.0, "big": 123456789012345678901234567890, "neg": -7, "tiny": 1e-7, "huge": 1e21,)"
      R"( "texts": ["", "null", "yes", "1:20", "0x1F", "- x", "a: b", "two\nlines", "~"]})");
  ASSERT_FALSE(parsed.err);
  EXPECT_EQ(Json(parsed.value),
            R"({"big":123456789012345678901234567890,"huge":1e+21,"neg":-7,)"
            R"("texts":["","null","yes","1:20","0x1F","- x","a: b","two\nlines","~"],"tiny":1e-7,"whole":1})"
            "\n");
  const std::string yaml = Yaml(parsed.value);
  EXPECT_EQ(yaml,
            "big: 123456789012345678901234567890\n"
            "huge: 1e+21\n"
            "neg: -7\n"
            "texts:\n"
            "  - \"\"\n  - \"null\"\n  - \"yes\"\n  - \"1:20\"\n  - \"0x1F\"\n  - \"- x\"\n  - \"a: b\"\n"
            "  - \"two\\nlines\"\n  - \"~\"\n"
            "tiny: 1e-7\n"
            "whole: 1\n"
            "\n");
  // Every text reads back as the text it was.
  YAML::Node texts = YAML::Load(yaml)["texts"];
  // The loop takes its bound from the loaded document; the golden above already fixes the list at
  // nine texts, so it cannot pass by being empty. The tag "!" is what yaml-cpp gives a quoted
  // scalar.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].Tag(), "!") << i;
    EXPECT_EQ(texts[i].as<std::string>(), parsed.value["texts"][i].get<std::string>());
  }
}

// The body is nested as JSON for the application/json answer and printed as a string for the
// text/plain one. An empty body leaves out the key altogether, the headers are not printed, and an
// empty optional prints null.
TEST(RawPrinterTest, HttpResponseOfACallWithoutRecord) {
  vandrel::HttpResponse json{200, "200 OK", {{"Content-Type", "application/json"}}, R"({"id":"x"})", {}, {}};
  vandrel::HttpResponse text{202, "202 Accepted", {{"Content-Type", "text/plain"}}, "queued", {}, {}};
  vandrel::HttpResponse none{204, "204 No Content", {}, "", {}, {}};
  EXPECT_EQ(Json(json), R"({"body":{"id":"x"},"status":"200 OK","status_code":200})"
                        "\n");
  EXPECT_EQ(Json(text), R"({"body":"queued","status":"202 Accepted","status_code":202})"
                        "\n");
  EXPECT_EQ(Yaml(std::optional<vandrel::HttpResponse>(none)), "status: 204 No Content\nstatus_code: 204\n\n");
  EXPECT_EQ(Json(std::optional<vandrel::HttpResponse>()), "null\n");
}

// The type is matched exactly: "JSON" in capitals and "yaml " with a trailing space print nothing,
// just like "table". That is no failure, so err stays empty and only the printed flag tells the
// two outcomes apart.
TEST(RawPrinterTest, PrintsOnlyForJsonAndYaml) {
  struct Case {
    const char* type;
    bool printed;
    std::string out;
  } cases[] = {
      {"json", true, "{\"name\":\"qa\"}\n"}, {"yaml", true, "name: qa\n\n"}, {"table", false, ""},
      {"JSON", false, ""},                    {"", false, ""},               {"yaml ", false, ""},
  };
  nlohmann::json stage = {{"name", "qa"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CapturedOutput output;
    utils::RawOutput raw = utils::NewRawPrinter().WithContent(stage).WithType(c.type).Print();
    EXPECT_EQ(raw.printed, c.printed);
    EXPECT_FALSE(raw.err);
    EXPECT_EQ(output.Out(), c.out);
    // The whole document, trailing newlines included, must reach the output in a single write.
    EXPECT_EQ(output.OutWrites(), c.printed ? 1 : 0);
  }
}

// An encoder's failure prints nothing and comes back, reported by the entry point with status 1.
TEST(RawPrinterTest, EncoderFailureIsReturned) {
  message::SetColor(false);
  // The printed flag is true even though nothing was written: it says that the type was one the
  // printer handles, so a caller must look at err as well. The text returned is therefore only
  // what ReportFailure added after the empty output was checked.
  auto print = [](const char* type, nlohmann::json value) {
    CapturedOutput output;
    utils::RawOutput raw = utils::NewRawPrinter().WithContent(std::move(value)).WithType(type).Print();
    EXPECT_TRUE(raw.printed);
    EXPECT_EQ(output.Out(), "");
    EXPECT_EQ(utils::ReportFailure(raw.err), 1);
    return output.Out();
  };
  // JSON has no spelling for NaN, so the encoder must refuse it rather than write a substitute;
  // the YAML case does the same with binary data.
  EXPECT_EQ(print("json", nlohmann::json(std::nan(""))),
            "  ERROR   Error while printing raw json output: json: unsupported value: NaN\n");
  EXPECT_EQ(print("yaml", nlohmann::json::binary({1, 2})),
            "  ERROR   Error while printing raw yaml output: yaml: cannot write binary data\n");
}

}  // namespace
