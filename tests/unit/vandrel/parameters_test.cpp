/*
 * Pins how a ParamValue becomes text in a query, a header map or a path.
 * parameterAddToHeaderOrQuery spreads maps and records over bracketed keys, and
 * parameterValueToString returns a single string. Neither reports an error: a value that cannot be
 * rendered adds nothing to the query or gives an empty string.
 */
#include "vandrel/parameters.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono;
using vandrel::ParamValue;
using vandrel::QueryValues;

// Hands back a fixed ToMap result, so that the success and the failure of a record can both be set
// up by hand.
class Record : public vandrel::MappedNullable {
 public:
  explicit Record(vandrel::Result<nlohmann::json> result) : result_(std::move(result)) {}
  vandrel::Result<nlohmann::json> ToMap() const override { return result_; }

 private:
  vandrel::Result<nlohmann::json> result_;
};

// Rounds down to whole seconds, so the nanoseconds left over are not negative even before 1970.
// The offset changes only how the instant is shown: 10:00 UTC with two hours is written as
// 12:00+02:00.
vandrel::Timestamp At(sys_time<nanoseconds> t, seconds offset = seconds(0)) {
  auto whole = floor<seconds>(t);
  return vandrel::Timestamp::FromUnix(whole.time_since_epoch().count(), static_cast<std::int32_t>((t - whole).count()),
                                      static_cast<std::int32_t>(offset.count()));
}

// Doubles are rendered with the precision of a float, so 16777217.0 becomes 1.6777216e+07, while
// 64-bit integers keep all their digits. Second 253402300800 is the first of the year 10000, which
// has no valid text, so the query stays empty.
TEST(ParameterRendering, Table) {
  auto may = sys_days{2026y / May / 1} + 10h;
  auto record = std::make_shared<Record>(vandrel::Result<nlohmann::json>{{{"name", "n"}, {"size", 2}}, vandrel::Error()});
  auto failing = std::make_shared<Record>(vandrel::Result<nlohmann::json>{{}, vandrel::NewError("no")});
  struct Case {
    const char* name;
    ParamValue value;
    QueryValues expected;
  } cases[] = {
      {"no value", ParamValue(), {{"k", {"null"}}}},
      {"bool", true, {{"k", {"true"}}}},
      {"negative", -42, {{"k", {"-42"}}}},
      {"unsigned", std::uint64_t(18446744073709551615ull), {{"k", {"18446744073709551615"}}}},
      {"float64 0.1", 0.1, {{"k", {"0.1"}}}},
      {"odd above 2^24", 16777217.0, {{"k", {"1.6777216e+07"}}}},
      {"million", 1e6, {{"k", {"1e+06"}}}},
      {"small", 0.00001, {{"k", {"1e-05"}}}},
      {"plain", 123456.0f, {{"k", {"123456"}}}},
      {"text", "a b&c", {{"k", {"a b&c"}}}},
      {"utc", At(may), {{"k", {"2026-05-01T10:00:00Z"}}}},
      {"fraction", At(may + 120ms), {{"k", {"2026-05-01T10:00:00.12Z"}}}},
      {"own offset", At(may + 250ms, 2h), {{"k", {"2026-05-01T12:00:00.25+02:00"}}}},
      {"negative offset", At(may + 1ns, -(5h + 30min)), {{"k", {"2026-05-01T04:30:00.000000001-05:30"}}}},
      {"zero time", vandrel::Timestamp(), {{"k", {"0001-01-01T00:00:00Z"}}}},
      {"year past 9999", vandrel::Timestamp::FromUnix(253402300800), {}},
      {"list", ParamValue::List{1, "x"}, {{"k", {"1", "x"}}}},
      {"map", ParamValue::Map{{"a", 1}, {"b", ParamValue::List{2, 3}}}, {{"k[a]", {"1"}}, {"k[b]", {"2", "3"}}}},
      {"record", ParamValue::Record(record), {{"k[name]", {"n"}}, {"k[size]", {"2"}}}},
      {"record whose map fails", ParamValue::Record(failing), {}},
      {"other", ParamValue::Other{"chan int"}, {{"k", {"chan int value"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QueryValues q;
    vandrel::parameterAddToHeaderOrQuery(q, "k", c.value, "form", "");
    EXPECT_EQ(q, c.expected);
  }
}

// A list under deepObject gets its indexes as keys, and csv joins it into one value.
TEST(ParameterRendering, StylesAndTargets) {
  QueryValues q;
  vandrel::parameterAddToHeaderOrQuery(q, "k", ParamValue::List{"a", "b"}, "deepObject", "");
  EXPECT_EQ(q, (QueryValues{{"k[0]", {"a"}}, {"k[1]", {"b"}}}));

  QueryValues csv;
  vandrel::parameterAddToHeaderOrQuery(csv, "k", ParamValue::List{"a", "b", "c"}, "form", "csv");
  EXPECT_EQ(csv, (QueryValues{{"k", {"a,b,c"}}}));

  // A header map holds one value for each name, so each element overwrites the one before: "old",
  // then "a", and "b" remains.
  std::map<std::string, std::string> headers = {{"X", "old"}};
  vandrel::parameterAddToHeaderOrQuery(headers, "X", ParamValue::List{"a", "b"}, "simple", "");
  EXPECT_EQ(headers, (std::map<std::string, std::string>{{"X", "b"}}));
}

// Text is returned with its slash unescaped. For a record, the second argument picks the entry of
// its map, and a missing entry and a failed map both give an empty string.
TEST(ParameterRendering, PathValues) {
  auto record = std::make_shared<Record>(vandrel::Result<nlohmann::json>{{{"name", "n"}, {"size", 2}}, vandrel::Error()});
  auto failing = std::make_shared<Record>(vandrel::Result<nlohmann::json>{{}, vandrel::NewError("no")});
  EXPECT_EQ(vandrel::parameterValueToString("my/stage", "stage"), "my/stage");
  EXPECT_EQ(vandrel::parameterValueToString(7, "n"), "7");
  EXPECT_EQ(vandrel::parameterValueToString(false, "b"), "false");
  EXPECT_EQ(vandrel::parameterValueToString(ParamValue::Record(record), "name"), "n");
  EXPECT_EQ(vandrel::parameterValueToString(ParamValue::Record(record), "size"), "2");
  EXPECT_EQ(vandrel::parameterValueToString(ParamValue::Record(record), "absent"), "");
  EXPECT_EQ(vandrel::parameterValueToString(ParamValue::Record(failing), "name"), "");
}

}  // namespace
