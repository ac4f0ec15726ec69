/*
 * Pins the exact text that WriteJson gives for a value and which texts the readers accept. Most of
 * the reader tests write the parsed value back with WriteJson, so a change in how numbers or keys
 * are written shows up there as well. A Result carries a value and an error side by side, and an
 * error that tests true means the reading or writing failed. ParseJson puts "json: " in front of
 * its messages, while ParseUniqueJson leaves that out and ends them with a line and column.
 */
#include "vandrel/json_writer.hpp"

#include <gtest/gtest.h>

#include "vandrel/json_reader.hpp"

namespace {

using nlohmann::json;

// Keys come out in byte order at every depth, so "B" stands before "a", and no spaces are added.
// The characters <, > and & are escaped in keys as well as in values.
TEST(JsonWriter, WritesTheClassicForm) {
  struct Case {
    // Built directly from C++ literals, because invalid bytes would not get past the reader. The
    // literal holding \x9b is split before "2J", since a hex escape takes in every hex digit that
    // follows and would swallow the 2.
    json value;
    std::string want;
  };
  // Doubles are written out in full from 1e-6 up to, but not including, 1e21 and with an exponent
  // outside that range: 1e20 gives 21 digits, 1e21 gives 1e+21. Whole doubles lose their fraction,
  // and negative zero keeps its sign. FloatAsDouble gives the double with the float's short
  // decimal form: plain widening of 0.1f would print 0.10000000149011612. 16777217 does not fit a
  // float's 24 bits and has already become 16777216.
  const Case cases[] = {
      {json::parse(R"({"b":1,"a":{"z":[],"y":{}},"B":null})"), R"({"B":null,"a":{"y":{},"z":[]},"b":1})"},
      {json("<>&"), R"("\u003c\u003e\u0026")"},
      {json("\xe2\x80\xa8 \xe2\x80\xa9"), R"("\u2028 \u2029")"},
      // The controls a terminal acts on: C0, DEL and C1 (U+0080 to U+009F); U+00A0 is no control.
      {json("\x01\x1f\x7f"), R"("\u0001\u001f\u007f")"},
      {json("a\xc2\x80 \xc2\x9b" "2J \xc2\x9f \xc2\xa0"), "\"a\\u0080 \\u009b2J \\u009f \xc2\xa0\""},
      {json("\"\\\b\f\n\r\t/"), R"("\"\\\b\f\n\r\t/")"},
      {json("é€😀"), "\"é€😀\""},
      // One replacement per bad byte: a lone continuation, a cut sequence, a surrogate, an overlong form.
      {json("a\x80z"), R"("a\ufffdz")"},
      {json("\xe2\x82"), R"("\ufffd\ufffd")"},
      {json("\xed\xa0\x80"), R"("\ufffd\ufffd\ufffd")"},
      {json("\xc0\xaf"), R"("\ufffd\ufffd")"},
      {json("\xf4\x90\x80\x80"), R"("\ufffd\ufffd\ufffd\ufffd")"},
      {json{{"<k>", 1}}, R"({"\u003ck\u003e":1})"},
      {json(10), "10"},
      {json(-7), "-7"},
      {json(18446744073709551615ULL), "18446744073709551615"},
      {json(1.0), "1"},
      {json(100.0), "100"},
      {json(0.1), "0.1"},
      {json(-0.0), "-0"},
      {json(1.5), "1.5"},
      {json(1e20), "100000000000000000000"},
      {json(1e21), "1e+21"},
      {json(1.2345678901234568e+20), "123456789012345680000"},
      {json(1e-6), "0.000001"},
      {json(1e-7), "1e-7"},
      {json(1.5e-10), "1.5e-10"},
      {json(-2.5e300), "-2.5e+300"},
      {json(16777216.0), "16777216"},
      {json(vandrel::FloatAsDouble(0.1f)), "0.1"},
      {json(vandrel::FloatAsDouble(16777217.0f)), "16777216"},
  };
  for (const auto& c : cases) {
    vandrel::Result<std::string> out = vandrel::WriteJson(c.value);
    EXPECT_FALSE(out.err) << out.err.Message();
    EXPECT_EQ(out.value, c.want);
  }
}

// JSON has no form for NaN or the infinities. They are an error here and not null, which is what
// the library's own dump writes, and the value stays empty so that no half-written object gets
// out.
TEST(JsonWriter, RefusesNumbersThatAreNotFinite) {
  for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    vandrel::Result<std::string> out = vandrel::WriteJson(json{{"x", d}});
    EXPECT_TRUE(out.err);
    EXPECT_EQ(out.value, "");
  }
}

// Whole numbers keep their digits beyond 64 bits: read as a double, 99999999999999999999 would
// come back as 100000000000000000000. Numbers with a fraction or exponent do become doubles, so
// 1e2 is written as 100 and 2.0 as 2.
TEST(JsonReader, KeepsWholeNumbersExactly) {
  const std::string cases[] = {"10", "-12", "18446744073709551615", "99999999999999999999",
                               "-123456789012345678901234567890", "[1.5,1e2,2.0,-0.0]"};
  // Paired with the inputs by index, so a new case needs an entry at the same place in both
  // arrays.
  const std::string want[] = {"10", "-12", "18446744073709551615", "99999999999999999999",
                              "-123456789012345678901234567890", "[1.5,100,2,-0]"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(cases[i]);
    ASSERT_FALSE(parsed.err) << parsed.err.Message();
    EXPECT_EQ(vandrel::WriteJson(parsed.value).value, want[i]);
  }
}

// The document form keeps both members named "b", which gives the order "bab". Only ToJsonValue
// folds them into one, where the last value, 3, stays and the keys are sorted.
TEST(JsonReader, KeepsMembersInDocumentOrderAndTheLaterDuplicateWins) {
  vandrel::Result<vandrel::JsonDocument> doc = vandrel::ParseJsonDocument(R"({"b":1,"a":2,"b":3})");
  ASSERT_FALSE(doc.err);
  std::string order;
  for (const auto& member : doc.value.items()) order += member.key();
  EXPECT_EQ(order, "bab");
  EXPECT_EQ(vandrel::WriteJson(vandrel::ToJsonValue(doc.value)).value, R"({"a":2,"b":3})");
}

// The inputs are an empty text, an object cut short, a missing value, a number too large for a
// double, content after a finished value, a byte that is not UTF-8, and nesting one level too
// deep.
TEST(JsonReader, RefusesBadDocuments) {
  const std::string cases[] = {"", "{", "{\"a\":}", "1e400", "[1] 2", "\"\xff\"", std::string(1001, '[')};
  for (const auto& text : cases) {
    vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(text);
    EXPECT_TRUE(parsed.err) << text.substr(0, 20);
    // Finding the prefix at position 0 means that the message starts with it.
    EXPECT_EQ(parsed.err.Message().rfind("json: ", 0), 0u) << parsed.err.Message();
  }
  // These brackets are also never closed, but the depth error has to come first: reading stops at
  // bracket 1001, before the end of the text is reached.
  EXPECT_EQ(vandrel::ParseJson(std::string(1001, '[')).err.Message(), "json: exceeded max depth");
  // Exactly 1000 levels are still accepted, which fixes the bound from the other side.
  std::string deep = std::string(1000, '[') + std::string(1000, ']');
  vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(deep);
  ASSERT_FALSE(parsed.err);
  EXPECT_EQ(vandrel::WriteJson(parsed.value).value, deep);
}

// A text a person edits: what would be lost unseen (a key given twice, in any object, however it
// is escaped) is refused with the others, each failure naming where it lies and never what was
// read there.
TEST(JsonReader, UniqueReadingRefusesRepeatedKeysAndSaysWhere) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty: read
  } cases[] = {
      {"equal keys in other objects", R"({"a":{"k":1},"b":{"k":2},"c":[{"k":1},{"k":2}]})", ""},
      {"a key twice", "{\"a\": 1,\n  \"b\": 2,\n  \"a\": 3}", "duplicate key \"a\" at line 3, column 3"},
      {"deep inside a list", R"([{"x":[{"k":1,"k":2}]}])", "duplicate key \"k\" at line 1, column 15"},
      {"the same key escaped", R"({"a":1,"\u0061":2})", "duplicate key \"a\" at line 1, column 8"},
      {"a quote inside the key", R"({"q\"":1,"q\"":2})", "duplicate key \"q\\\"\" at line 1, column 10"},
      {"a trailing comma", "{\"a\":1,\n}",
       "syntax error while parsing object key - unexpected '}'; expected string literal at line 2, column 1"},
      {"an unterminated text", "{\"t\":\"secret",
       "syntax error while parsing value - invalid string: missing closing quote at line 1, column 13"},
      {"nothing", "",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1, "
       "column 1"},
      {"past the depth bound", "{\"a\":" + std::string(1000, '['), "exceeded max depth at line 1, column 1005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vandrel::Result<nlohmann::json> parsed = vandrel::ParseUniqueJson(c.text);
    EXPECT_EQ(parsed.err.Message(), c.error);
    // The library's parser can serve as the reference here because the accepted text repeats no
    // key within one object.
    if (c.error.empty()) EXPECT_EQ(parsed.value, nlohmann::json::parse(c.text));
    else EXPECT_NE(parsed.err.As<vandrel::JsonTextError>(), nullptr);
  }
}

// An ordered value keeps insertion order at every depth, so "z" stays ahead of "a" and "y" ahead
// of "b", where a plain json value would sort them.
TEST(JsonWriter, KeepsTheOrderOfAnOrderedValueWithTheSameEscapes) {
  nlohmann::ordered_json value = {{"z", 1}, {"a", {{"y", "<&>"}, {"b", nullptr}}}};
  vandrel::Result<std::string> out = vandrel::WriteJson(value);
  EXPECT_FALSE(out.err);
  EXPECT_EQ(out.value, R"({"z":1,"a":{"y":"\u003c\u0026\u003e","b":null}})");
}

}  // namespace
