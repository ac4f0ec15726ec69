// The rules shared by every record, shown on the four envelope and user records and on a sample
// record that holds one field of every other kind.
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "vandrel/json_codec.hpp"
#include "vandrel/records.hpp"
#include "vandrel/utils.hpp"

namespace vandrel {

// Each row gives the name used in the accessors, the JSON key and the type. The two are separate
// because a key such as "build-flag" cannot be part of a C++ name. The order of the rows matters:
// it is the order of the field tree, and the first required key missing in it is the one an error
// names.
#define SAMPLE_FIELDS(REQ, OPT)           \
  REQ(Count, "count", std::int32_t)       \
  OPT(Ratio, "ratio", float)              \
  OPT(Totals, "totals", Map<float>)       \
  OPT(Words, "words", List<std::string>)  \
  OPT(Ports, "ports", List<std::int32_t>) \
  OPT(When, "when", Timestamp)            \
  REQ(Owner, "owner", User)               \
  OPT(Key, "key", AccessKey)              \
  OPT(Users, "users", Map<std::string>)   \
  OPT(Keys, "keys", List<AccessKey>)      \
  OPT(Flag, "build-flag", bool)
// Gives Sample the members used below, such as SetRatio, HasWhen and the field Keys_, from the
// list above.
VANDREL_RECORD(Sample, SAMPLE_FIELDS)
VANDREL_RECORD_CODEC(Sample)

// A record without required fields: its decoding has no required-key pass.
#define LOOSE_FIELDS(REQ, OPT) OPT(Arch, "arch", std::string)
VANDREL_RECORD(Loose, LOOSE_FIELDS)
VANDREL_RECORD_CODEC(Loose)

namespace {

using record_test::EncodeBothWays;
using record_test::Reencode;
using record_test::RunTable;

// A bare member without braces or comma, to be pasted into larger objects.
const char kCreated[] = R"("created":"2026-01-02T03:04:05Z")";

// Required means that the key is present, not that it holds a value: a null "created" is accepted
// and becomes the zero time, while leaving it out is an error. A null in place of the whole record
// counts as an object without keys, so it fails on the first required one.
TEST(RecordCodec, AccessKey) {
  // Left without its closing brace so that each case can append members, including repeats of keys
  // it already has.
  std::string key = std::string(R"({"key":"k","secret":"s","active":true,)") + kCreated;
  // Repeated keys apply in turn: "key":"k2" replaces "k", but a later "active":null leaves the
  // earlier true in place. Times keep their offset and up to nine fraction digits, and trailing
  // zeros go, so 05.000Z is written as 05Z. A required time that cannot be parsed fails the
  // record, unlike an optional one.
  RunTable(Reencode<AccessKey>,
           {
               {"{}", "error: no value given for required property key"},
               {R"({"key":"k","secret":"s","active":true})", "error: no value given for required property created"},
               {R"({"key":"k","secret":"s","active":true,"created":null})",
                R"({"active":true,"created":"0001-01-01T00:00:00Z","key":"k","secret":"s"})"},
               {R"({"key":"k","secret":"s","active":true,"created":"2026-01-02T03:04:05.000Z","x":1})",
                R"({"active":true,"created":"2026-01-02T03:04:05Z","key":"k","secret":"s","x":1})"},
               {R"({"key":"k","secret":"s","active":true,"created":"2026-01-02T03:04:05.123456789-05:30"})",
                R"({"active":true,"created":"2026-01-02T03:04:05.123456789-05:30","key":"k","secret":"s"})"},
               // A key matching only ignoring case fills the field and stays an extra key.
               {key + R"(,"Active":false,"KEY":"x"})",
                R"({"Active":false,"KEY":"x","active":false,"created":"2026-01-02T03:04:05Z","key":"x","secret":"s"})"},
               {key + R"(,"key":"k2","active":null})",
                R"({"active":true,"created":"2026-01-02T03:04:05Z","key":"k2","secret":"s"})"},
               {key + R"(,"active":"yes"})",
                "error: json: cannot unmarshal string into field AccessKey.active of type bool"},
               // A missing required key outranks a member that fails, wherever that member stands.
               {R"({"active":"yes","key":"k","secret":"s"})", "error: no value given for required property created"},
               {key + R"(,"created":"2026-01-02"})",
                "error: parsing time \"2026-01-02\" as RFC 3339: not in the form YYYY-MM-DDTHH:MM:SS"},
               {key + R"(,"created":5})", "error: json: cannot unmarshal number into field AccessKey.created of type timestamp"},
               {"[]", "error: json: cannot unmarshal array into value of type AccessKey"},
               {"null", "error: no value given for required property key"},
               {"{", "error: json: parse error at line 1, column 2: syntax error while parsing object key - unexpected end of input; expected string literal"},
           });
}

// Filling a field ignores case, but the check for required keys does not: "Uid" alone leaves uid
// missing, while "UID" after a proper "uid" overwrites its value with "b". For the optional email,
// null means unset and is not written, whereas an empty string is set and is.
TEST(RecordCodec, User) {
  // Values under extra keys are normalised only in part: the keys inside them are sorted and <, >
  // and & are escaped, but nulls and empty lists stay.
  RunTable(Reencode<User>,
           {
               {R"({"Uid":"u1","name":"N"})", "error: no value given for required property uid"},
               {R"({"uid":"u1","name":"N","nick":"x"})", R"({"name":"N","nick":"x","uid":"u1"})"},
               {R"({"uid":"u1","name":"N","email":null})", R"({"name":"N","uid":"u1"})"},
               {R"({"uid":"u1","name":"N","email":""})", R"({"email":"","name":"N","uid":"u1"})"},
               {R"({"uid":null,"name":"N"})", R"({"name":"N","uid":""})"},
               {R"({"uid":"a","name":"N","uid":"b"})", R"({"name":"N","uid":"b"})"},
               {R"({"uid":"a","UID":"b","name":"N"})", R"({"UID":"b","name":"N","uid":"b"})"},
               {R"({"uid":"u","name":"N","x":{"b":[{"z":1,"a":null}],"a":"<&>"},"y":[]})",
                R"({"name":"N","uid":"u","x":{"a":"\u003c\u0026\u003e","b":[{"a":null,"z":1}]},"y":[]})"},
               // Numbers of extra keys come back digit for digit, fractions and exponents too.
               {R"({"uid":"u","name":"N","big":12345678901234567890123,"u64":18446744073709551615,)"
                R"("neg":-98765432109876543210,"f":1.50,"e":1E2,"n":10})",
                R"({"big":12345678901234567890123,"e":1E2,"f":1.50,"n":10,"name":"N",)"
                R"("neg":-98765432109876543210,"u64":18446744073709551615,"uid":"u"})"},
               {R"({"uid":7,"name":"N"})", "error: json: cannot unmarshal number into field User.uid of type string"},
           });
}

// A required list tells null from empty, and each is written back as it was read. A later null
// also replaces an earlier [], unlike a null for a plain bool, which leaves the earlier value
// alone. The optional context is dropped when it is null, but a null inside it is kept.
TEST(RecordCodec, ApiResponse) {
  RunTable(Reencode<ApiResponse>,
           {
               {R"({"type":"x"})", "error: no value given for required property messages"},
               {R"({"messages":null})", R"({"messages":null})"},
               {R"({"messages":[]})", R"({"messages":[]})"},
               {R"({"x":1,"messages":[{"type":"error","message":"not found","context":{"b":1,"a":[null]},"extra":true}]})",
                R"({"messages":[{"context":{"a":[null],"b":1},"extra":true,"message":"not found","type":"error"}],"x":1})"},
               {R"({"messages":[{"type":"ok","context":null}]})", R"({"messages":[{"type":"ok"}]})"},
               {R"({"messages":[{"type":"ok","context":{"n":null}}]})", R"({"messages":[{"context":{"n":null},"type":"ok"}]})"},
               // Every element decodes through the record's own rules, null included.
               {R"({"messages":[{"type":"ok"},null]})", "error: no value given for required property type"},
               {R"({"messages":[{"message":"m"}]})", "error: no value given for required property type"},
               {R"({"messages":"x"})",
                "error: json: cannot unmarshal string into field ApiResponse.messages of type []ApiResponseMessage"},
               {R"({"messages":[],"messages":null})", R"({"messages":null})"},
           });
}

// Takes one member at a time through each kind of field, in the order accepted values, bounds,
// wrong kinds and nulls where they apply.
TEST(RecordCodec, EveryFieldKind) {
  const std::string owner = R"("owner":{"uid":"u","name":"n"})";
  // The member comes after a valid count and owner, so the count cases are really repeats in which
  // the later value wins: 1 is read first and then -2147483648 takes its place.
  auto with = [&](const std::string& member) { return "{\"count\":1," + owner + "," + member + "}"; };
  // Puts the member last, which is right only for keys that sort after "owner". Cases with other
  // keys, such as "BUILD-FLAG", have to spell out the whole text.
  auto out = [&](const std::string& member) {
    return R"({"count":1,"owner":{"name":"n","uid":"u"},)" + member + "}";
  };
  // The value is the kind found, with the number itself added where a number does not fit the
  // type.
  auto err = [](const std::string& value, const std::string& field, const std::string& type) {
    return "error: json: cannot unmarshal " + value + " into field Sample." + field + " of type " + type;
  };
  // An int32 refuses any fraction or exponent, even in 1.0 and 1e2, and the message shows the
  // number as the writer would print it, 1 and 100. A float32 rounds, so 16777217 becomes
  // 16777216, and fails only beyond its range: 3.4028235e38 is its largest value and 1e39 is too
  // much. A null element becomes "" or 0 in lists and maps of plain values, but in a list of
  // records it has to pass the required-key check and fails. An unreadable optional time is
  // dropped, while a number in its place is still an error.
  RunTable(Reencode<Sample>,
           {
               {"{\"count\":1," + owner + "}", R"({"count":1,"owner":{"name":"n","uid":"u"}})"},
               {R"({"count":1})", "error: no value given for required property owner"},
               {R"({"count":1,"owner":null})", "error: no value given for required property uid"},
               {R"({"count":1,"owner":{"uid":"u"}})", "error: no value given for required property name"},
               {with(R"("count":-2147483648)"), R"({"count":-2147483648,"owner":{"name":"n","uid":"u"}})"},
               {with(R"("count":2147483648)"), err("number 2147483648", "count", "int32")},
               {with(R"("count":-2147483649)"), err("number -2147483649", "count", "int32")},
               {with(R"("count":99999999999999999999)"), err("number 99999999999999999999", "count", "int32")},
               {with(R"("count":1.0)"), err("number 1", "count", "int32")},
               {with(R"("count":1e2)"), err("number 100", "count", "int32")},
               {with(R"("count":"1")"), err("string", "count", "int32")},
               {with(R"("ratio":0.1)"), out(R"("ratio":0.1)")},
               {with(R"("ratio":16777217)"), out(R"("ratio":16777216)")},
               {with(R"("ratio":3.4028235e38)"), out(R"("ratio":3.4028235e+38)")},
               {with(R"("ratio":1e39)"), err("number 1e+39", "ratio", "float32")},
               {with(R"("ratio":true)"), err("bool", "ratio", "float32")},
               {with(R"("totals":{"LOW":null,"HIGH":2.5})"), out(R"("totals":{"HIGH":2.5,"LOW":0})")},
               {with(R"("totals":{"HIGH":"2"})"), err("string", "totals", "float32")},
               {with(R"("words":["a",null])"), out(R"("words":["a",""])")},
               {with(R"("words":[])"), out(R"("words":[])")},
               {with(R"("words":null)"), R"({"count":1,"owner":{"name":"n","uid":"u"}})"},
               {with(R"("words":{})"), err("object", "words", "[]string")},
               {with(R"("totals":[])"), err("array", "totals", "map[string]float32")},
               {with(R"("ports":[80,null])"), out(R"("ports":[80,0])")},
               {with(R"("ports":[1.5])"), err("number 1.5", "ports", "int32")},
               {with(R"("when":"2026-01-02T03:04:05.000000001+14:00")"),
                out(R"("when":"2026-01-02T03:04:05.000000001+14:00")")},
               {with(R"("when":null)"), R"({"count":1,"owner":{"name":"n","uid":"u"}})"},
               {with(R"("when":"yesterday")"), R"({"count":1,"owner":{"name":"n","uid":"u"}})"},
               {with(R"("when":5)"), err("number", "when", "timestamp")},
               {with(R"("key":null)"), R"({"count":1,"owner":{"name":"n","uid":"u"}})"},
               {with(R"("key":{})"), "error: no value given for required property key"},
               {with(R"("keys":[null])"), "error: no value given for required property key"},
               {with(R"("users":{"b":"p","a":null})"), out(R"("users":{"a":"","b":"p"})")},
               {with(R"("users":{"a":1})"), err("number", "users", "string")},
               {with(R"("BUILD-FLAG":true)"), R"({"BUILD-FLAG":true,"build-flag":true,"count":1,"owner":{"name":"n","uid":"u"}})"},
           });
}

TEST(RecordCodec, AnOptionalTimeThatDoesNotReadIsLeftOutAndTold) {
  // Created ahead of the decoding it reports on. FromJsonText is not handed it, so the two are
  // linked only by this object being alive at the time.
  TimesLeftOut leftOut;
  List<Sample> samples;
  // The second element has a lowercase t and z and a leap second. Both are accepted, and second 60
  // is held at the last nanosecond of second 59, so the time does not slip into the next year.
  Error err = FromJsonText(R"([{"count":1,"ratio":0.1,"owner":{"uid":"u","name":"n"},"when":"yesterday"},)"
                           R"({"count":2,"owner":{"uid":"u","name":"n"},"when":"2016-12-31t23:59:60z"}])",
                           samples);
  ASSERT_FALSE(err) << err.Message();
  // Has to stop the test on failure, since the lines below index both elements.
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_FALSE(samples[0].HasWhen());
  EXPECT_EQ(samples[1].GetWhen().Format().value, "2016-12-31T23:59:59.999999999Z");
  EXPECT_EQ(leftOut.Take(), (std::vector<std::string>{"field Sample.when left out: parsing time \"yesterday\" as RFC "
                                                      "3339: not in the form YYYY-MM-DDTHH:MM:SS"}))
      << "told once, though the list is read twice";
}

// With nothing required, null is as good as an empty object, at the top and as a list element. A
// value of the wrong kind still fails, and the message names the record because no field is
// involved.
TEST(RecordCodec, RecordWithoutRequiredFields) {
  RunTable(Reencode<Loose>, {
                                {"{}", "{}"},
                                {"null", "{}"},
                                {R"({"ARCH":"x"})", R"({"ARCH":"x","arch":"x"})"},
                                {"[1]", "error: json: cannot unmarshal array into value of type Loose"},
                                {R"("arch")", "error: json: cannot unmarshal string into value of type Loose"},
                            });
  EXPECT_EQ(Reencode<std::vector<Loose>>(R"([null,{"arch":"a"}])"), R"([{},{"arch":"a"}])");
}

TEST(RecordCodec, EncodesRequiredFieldsAlwaysAndOptionalOnesWhenSet) {
  // A new envelope has a null list, not an empty one, and since the field is required it is
  // written all the same. Only SetMessages({}) turns it into [].
  ApiResponse envelope;
  EXPECT_EQ(envelope.MarshalJSON().value, R"({"messages":null})");
  envelope.SetType("x");
  EXPECT_EQ(envelope.MarshalJSON().value, R"({"messages":null,"type":"x"})");
  envelope.SetMessages({});
  EXPECT_EQ(envelope.MarshalJSON().value, R"({"messages":[],"type":"x"})");

  // Required fields that were not set are written with their zero values, the time as the first
  // instant of year 1.
  EXPECT_EQ(AccessKey().MarshalJSON().value, R"({"active":false,"created":"0001-01-01T00:00:00Z","key":"","secret":""})");

  // What the extra keys hold is what is written.
  User user;
  user.SetName("N");
  // An extra key with the name of a declared field wins over it even after SetName. ToMap must
  // agree with the written text on this, hence the second check.
  user.AdditionalProperties["name"] = "Other";
  EXPECT_EQ(user.MarshalJSON().value, R"({"name":"Other","uid":""})");
  vandrel::Result<nlohmann::json> map = user.ToMap();
  EXPECT_FALSE(map.err);
  EXPECT_EQ(map.value, (nlohmann::json{{"name", "Other"}, {"uid", ""}}));

  AccessKey key;
  // This many seconds after 1970 falls in the year 14645, which a four-digit year cannot express.
  // The other fields are fine, but the whole encoding fails and returns no text.
  key.SetCreated(Timestamp::FromUnix(400000000000));
  vandrel::Result<std::string> failed = key.MarshalJSON();
  EXPECT_EQ(failed.err.Message(), "timestamp year outside of range [0,9999]");
  EXPECT_EQ(failed.value, "");
}

// Records are written straight to text; the extra keys merge into the declared ones in key order,
// and a failure is the one that encoding through a value reports.
TEST(RecordCodec, WritingStraightMatchesWritingThroughAValue) {
  // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a lambda that
  // returns a Sample.
  auto sample = [](std::string_view text) {
    Sample value;
    EXPECT_FALSE(FromJsonText(text, value)) << text;
    return value;
  };
  // Sets most of the optional fields, including a nested record with an extra key of its own, so
  // that the merge with extra keys has neighbours on both sides.
  const Sample base = sample(R"({"count":1,"owner":{"uid":"u","name":"n"},"ratio":0.5,"when":"2026-01-02T03:04:05Z",)"
                             R"("keys":[{"key":"k","secret":"s","active":true,"created":"2026-01-02T03:04:05Z","x":1}],)"
                             R"("totals":{"b":1,"a":2},"words":["\u2028<\\u00ff>","\u0001"],"build-flag":false})");
  const Timestamp outOfRange = Timestamp::FromUnix(400000000000);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string name;
    // Edits a copy of base. Cases that need few keys assign Sample() first, which leaves only the
    // two required ones in the output.
    std::function<void(Sample&)> change;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"declared keys only", [](Sample&) {},
       R"({"build-flag":false,"count":1,"keys":[{"active":true,"created":"2026-01-02T03:04:05Z","key":"k","secret":"s","x":1}],)"
       R"("owner":{"name":"n","uid":"u"},"ratio":0.5,"totals":{"a":2,"b":1},"when":"2026-01-02T03:04:05Z",)"
       R"("words":["\u2028\u003c\\u00ff\u003e","\u0001"]})"},
      {"extra keys before, between, after and in place of declared ones",
       [](Sample& s) {
         // The empty key sorts ahead of all others, "count" and "owner" take the place of the
         // declared fields, "counts" goes right behind "count", and "zz" comes last.
         s.AdditionalProperties = {{"", 0}, {"count", "c"}, {"counts", 2}, {"owner", nullptr}, {"zz", {{"y", 1}}}};
       },
       R"({"":0,"build-flag":false,"count":"c","counts":2,"keys":[{"active":true,"created":"2026-01-02T03:04:05Z",)"
       R"("key":"k","secret":"s","x":1}],"owner":null,"ratio":0.5,"totals":{"a":2,"b":1},"when":"2026-01-02T03:04:05Z",)"
       R"("words":["\u2028\u003c\\u00ff\u003e","\u0001"],"zz":{"y":1}})"},
      {"a key in bytes above ASCII and an invalid byte",
       [](Sample& s) {
         s = Sample();
         // Keys compare as unsigned bytes: "Z" is below the lowercase letters and 0xc3 is above
         // them. With signed bytes the last key would come first.
         s.AdditionalProperties = {{"\xc3\xa9", "\xff"}, {"Z", 1}};
       },
       R"({"Z":1,"count":0,"owner":{"name":"","uid":""},")" "\xc3\xa9" R"(":"\ufffd"})"},
      {"a whole number beyond 64 bits in an extra key",
       [](Sample& s) {
         s = Sample();
         // The number is above the largest unsigned 64-bit value, 18446744073709551615, so it has
         // to be carried by its digits.
         s.AdditionalProperties["big"] = BigInteger("123456789012345678901");
       },
       R"({"big":123456789012345678901,"count":0,"owner":{"name":"","uid":""}})"},
      {"a NaN where an extra key replaces it", [&](Sample& s) {
         s = Sample();
         s.SetRatio(nan);
         // The NaN is not written once the extra key replaces it, so it does no harm here. A time
         // out of range is treated differently and fails even when it is replaced.
         s.AdditionalProperties["ratio"] = 1;
       },
       R"({"count":0,"owner":{"name":"","uid":""},"ratio":1})"},
      {"a NaN", [&](Sample& s) { s.SetRatio(nan); }, "error: json: unsupported value: NaN"},
      {"an infinity in a map", [](Sample& s) { s.SetTotals({{"a", std::numeric_limits<float>::infinity()}}); },
       "error: json: unsupported value: +Inf"},
      {"a time out of range, also where an extra key replaces it", [&](Sample& s) {
         s.SetWhen(outOfRange);
         s.AdditionalProperties["when"] = "now";
       },
       "error: timestamp year outside of range [0,9999]"},
      {"a time out of range in a nested record", [&](Sample& s) { s.Keys_->at(0).SetCreated(outOfRange); },
       "error: timestamp year outside of range [0,9999]"},
      {"a time out of range after a NaN in key order", [&](Sample& s) {
         // "ratio" comes before "when" in key order, yet the error expected is the one for the
         // time. A writer that simply stopped at the first bad value it met would report the NaN.
         s.SetRatio(nan);
         s.SetWhen(outOfRange);
       },
       "error: timestamp year outside of range [0,9999]"},
      {"binary data in an extra key",
       [](Sample& s) { s.AdditionalProperties["b"] = nlohmann::json::binary({1, 2}); },
       "error: json: unsupported value: binary data"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, since the change would otherwise carry over into the next one.
    Sample value = base;
    c.change(value);
    EXPECT_EQ(EncodeBothWays(value), c.want) << c.name;
  }
  // Records without any key to write must still give valid text inside a list or map. An empty
  // optional is null when it is the whole value, and the map is sorted although "b" is given
  // first.
  EXPECT_EQ(EncodeBothWays(std::vector<Loose>{Loose(), Loose()}), "[{},{}]");
  EXPECT_EQ(EncodeBothWays(std::optional<User>()), "null");
  EXPECT_EQ(EncodeBothWays(Map<DeployedScaling>{{"b", {}}, {"a", {}}}), R"({"a":{},"b":{}})");
}

// The full path of an edit: read, change one field, write. The extra key "note" has to survive it,
// nested list and null included, and so do the time's offset and its half second, which is
// shortened from .500 to .5.
TEST(RecordCodec, DisablingAnAccessKeyWritesItBackWhole) {
  AccessKey key;
  ASSERT_FALSE(key.UnmarshalJSON(
      R"({"key":"k1","secret":"s<&>","active":true,"created":"2026-01-02T03:04:05.500+01:00","note":{"n":10,"x":[1.5,null]}})"));
  EXPECT_TRUE(key.GetActive());
  key.SetActive(false);
  EXPECT_EQ(key.MarshalJSON().value,
            R"({"active":false,"created":"2026-01-02T03:04:05.5+01:00","key":"k1","note":{"n":10,"x":[1.5,null]},"secret":"s\u003c\u0026\u003e"})");
}

// The bad texts fail at different points: a missing required key, a wrong type after two good
// members, a text cut short and a value of the wrong kind. After each of them the record must
// equal its copy, extra key included.
TEST(RecordCodec, FailedDecodingLeavesTheTargetAsItWas) {
  User user;
  ASSERT_FALSE(user.UnmarshalJSON(R"({"uid":"u1","name":"N","email":"e","x":1})"));
  const User before = user;
  for (const char* bad : {R"({"Uid":"u2","name":"M"})", R"({"uid":"u2","name":"M","email":3})", "[", "7"}) {
    EXPECT_TRUE(user.UnmarshalJSON(bad)) << bad;
    EXPECT_EQ(user, before) << bad;
  }
  std::vector<User> users{before};
  // The first element is valid and the second lacks its uid. The list keeps its old content and
  // does not take over the good element.
  EXPECT_TRUE(FromJsonText(R"([{"uid":"a","name":"A"},{"name":"B"}])", users));
  EXPECT_EQ(users, std::vector<User>{before});
}

TEST(RecordCodec, ListsOptionalsAndPlainValues) {
  EXPECT_EQ(Reencode<std::vector<AccessKey>>(
                R"([{"key":"k1","secret":"s","active":true,"created":"2026-01-02T03:04:05.000Z","x":1}])"),
            R"([{"active":true,"created":"2026-01-02T03:04:05Z","key":"k1","secret":"s","x":1}])");
  EXPECT_EQ(Reencode<std::vector<User>>("[]"), "[]");
  EXPECT_EQ(Reencode<std::vector<User>>("{}"), "error: json: cannot unmarshal object into value of type []User");
  // Starts with two elements to show that null clears the list and does not just leave it alone.
  std::vector<User> users(2);
  ASSERT_FALSE(FromJsonText("null", users));
  EXPECT_TRUE(users.empty());

  // Starts with a value for the same reason: null has to reset it. Decoding an object into the now
  // empty optional then creates the record.
  std::optional<User> maybe = User();
  ASSERT_FALSE(FromJsonText("null", maybe));
  EXPECT_FALSE(maybe.has_value());
  EXPECT_EQ(maybe.value_or(User()).GetUid(), "");
  ASSERT_FALSE(FromJsonText(R"({"uid":"u","name":"n"})", maybe));
  EXPECT_EQ(maybe->GetUid(), "u");

  // A value without a declared type keeps its number digits, so 2.50 is not shortened to 2.5,
  // while its keys are sorted and escaped like those of a record.
  EXPECT_EQ(Reencode<AnyValue>(R"({"b":[1,2.50,{"d":null,"c":"<"}],"a":123456789012345678901})"),
            R"({"a":123456789012345678901,"b":[1,2.50,{"c":"\u003c","d":null}]})");
}

// A plain getter returns the zero value for an unset field, so it cannot tell unset from empty.
// The Has and Ok forms can: the email has no value at all, whereas the required uid has one, the
// empty string.
TEST(RecordCodec, Accessors) {
  User user;
  EXPECT_EQ(user.GetEmail(), "");
  EXPECT_FALSE(user.HasEmail());
  EXPECT_FALSE(user.GetEmailOk().has_value());
  EXPECT_EQ(user.GetUidOk(), std::optional<std::string>(""));
  std::string email = "a@b";
  user.SetEmail(email);
  // The record holds its own copy of the text, so changing the variable afterwards does not reach
  // it.
  email = "changed";
  EXPECT_TRUE(user.HasEmail());
  EXPECT_EQ(user.GetEmail(), "a@b");
  EXPECT_FALSE(std::optional<User>().value_or(User()).HasEmail());
  EXPECT_FALSE(std::optional<AccessKey>().value_or(AccessKey()).GetActive());

  // GetMessages gives an empty list for null as well as for [], so only GetMessagesOk shows which
  // of the two the field holds.
  ApiResponse envelope;
  EXPECT_TRUE(envelope.GetMessages().empty());
  EXPECT_FALSE(envelope.GetMessagesOk().has_value());
  envelope.SetMessages({});
  EXPECT_TRUE(envelope.GetMessagesOk().has_value());
}

// Nil means that no value is there, which differs from a zero or an empty value: "", 0, false and
// an empty vector are not nil, but an unset optional, a null list and a null pointer are.
TEST(RecordCodec, IsNil) {
  ApiResponse envelope;
  EXPECT_TRUE(IsNil(envelope.Messages_));
  envelope.SetMessages({});
  EXPECT_FALSE(IsNil(envelope.Messages_));
  User user;
  EXPECT_TRUE(IsNil(user.Email_));
  EXPECT_FALSE(IsNil(user.Uid_));
  EXPECT_FALSE(IsNil(std::string()));
  EXPECT_FALSE(IsNil(0));
  EXPECT_FALSE(IsNil(false));
  EXPECT_FALSE(IsNil(user));
  EXPECT_FALSE(IsNil(std::vector<int>()));
  EXPECT_TRUE(IsNil(nullptr));
  EXPECT_TRUE(IsNil(static_cast<const User*>(nullptr)));
  EXPECT_FALSE(IsNil(&user));
  // Arrays go by their content: nil when all elements are zero, and one element that is not zero
  // is enough to change that.
  EXPECT_TRUE(IsNil(std::array<int, 3>{}));
  EXPECT_FALSE(IsNil(std::array<int, 3>{0, 1, 0}));
  // For JSON values only null is nil, and an empty object is not.
  EXPECT_TRUE(IsNil(nlohmann::json()));
  EXPECT_FALSE(IsNil(nlohmann::json::object()));
}

// Unlike the encoded text, the tree follows the declared order, so "type" comes before "messages".
// Extra keys are not merged in but gathered under "additionalproperties" at the end of each
// record, and that entry is there even when it is empty. The context is a plain JSON value and not
// a record, so it gets no such entry.
TEST(RecordCodec, FieldTreeKeepsDeclaredOrder) {
  ApiResponse envelope;
  ASSERT_FALSE(envelope.UnmarshalJSON(R"({"z":1,"messages":[{"type":"ok","context":{"b":2,"a":1}}],"type":"t"})"));
  vandrel::Result<nlohmann::ordered_json> tree = envelope.ToFieldTree();
  ASSERT_FALSE(tree.err);
  EXPECT_EQ(tree.value.dump(),
            R"({"type":"t","messages":[{"type":"ok","context":{"a":1,"b":2},"additionalproperties":{}}],)"
            R"("additionalproperties":{"z":1}})");
  // An unset optional field is left out of the tree, while a required one stays, here as null.
  EXPECT_EQ(ApiResponse().ToFieldTree().value.dump(), R"({"messages":null,"additionalproperties":{}})");

  Sample sample;
  // The tree must show the float as 0.1 and not with the digits that widening it to a double would
  // add.
  sample.SetRatio(0.1f);
  sample.SetWhen(Timestamp::Parse("2026-01-02T03:04:05.5+01:00").value);
  EXPECT_EQ(sample.ToFieldTree().value.dump(),
            R"({"count":0,"ratio":0.1,"when":"2026-01-02T03:04:05.5+01:00",)"
            R"("owner":{"uid":"","name":"","additionalproperties":{}},"additionalproperties":{}})");
}

// Each field is passed with its name, key and required mark, in the order in which missing keys
// are reported. The second parameter is generic because the fields have different types.
TEST(RecordCodec, VisitFieldsInDeclaredOrder) {
  std::string seen;
  AccessKey().VisitFields([&](const FieldInfo& field, const auto&) {
    seen += std::string(field.name) + ":" + std::string(field.key) + (field.required ? "! " : "? ");
  });
  EXPECT_EQ(seen, "Key:key! Secret:secret! Active:active! Created:created! ");
}

}  // namespace
}  // namespace vandrel
