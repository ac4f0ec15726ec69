/*
 * Pins down how utils turns timestamps into text and text into timestamps, using tables of exact
 * expected values. The fixture supplies a Central European local zone, on which results such as
 * "(CET)" depend. The formatting and span tests pass in a current time derived from one fixed
 * stamp, which keeps them independent of the real clock. The parsing tests take the zero time as
 * the sign of text that could not be read.
 */
#include "utils/formats/time.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "central_european_zone.hpp"

namespace {

using Time = vandrel::Timestamp;

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kHour = 3600 * kSecond;
constexpr std::int64_t kDay = 24 * kHour;

using LocalZoneTest = testing_support::CentralEuropeanZone;

// 2026-11-10 14:03:22 CET, a Tuesday.
const Time kStamp = Time::FromUnix(1794315802, 0, 3600);

using FormatTimeStampTest = LocalZoneTest;

// The stamp stays put and now moves by `age`, so a positive age puts the stamp in the past. Below
// 12 hours the result is a phrase, from 12 hours through exactly one day a clock time, and a
// second later the full date. One nanosecond short of 12 hours still reads "11 hours ago" because
// units are cut, not rounded.
TEST_F(FormatTimeStampTest, AgeDecidesTheForm) {
  struct Case {
    std::int64_t age;
    const char* text;
  } cases[] = {
      {kSecond / 2, "now"},
      {-kSecond / 2, "now"},
      {5 * kSecond, "5 seconds ago"},
      {90 * kSecond, "1 minute ago"},
      {11 * kHour + 59 * 60 * kSecond, "11 hours ago"},
      {12 * kHour - 1, "11 hours ago"},
      {12 * kHour, "14:03:22 (CET)"},
      {kDay, "14:03:22 (CET)"},
      {kDay + kSecond, "Tue Nov 10 14:03:22 2026 (CET)"},
      {-3 * kDay, "3 days from now"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils::FormatTimeStamp(kStamp, utils::AddNanoseconds(kStamp, c.age)), c.text) << c.age;
  }
}

// The pattern counts only once the age is too great for a phrase: at 13 hours it gives "Nov 10
// 2026", at 1 hour it is ignored. The zero time is midnight UTC but prints as 01:00:00, since it
// is shown in the local zone.
TEST_F(FormatTimeStampTest, PatternAndZoneOfTheTime) {
  Time now = utils::AddNanoseconds(kStamp, 13 * kHour);
  EXPECT_EQ(utils::FormatTimeStampP(kStamp, "%b %-d %Y", now), "Nov 10 2026");
  EXPECT_EQ(utils::FormatTimeStampP(kStamp, "%d.%%", now), "10.%");
  EXPECT_EQ(utils::FormatTimeStampP(kStamp, "%b %-d %Y", utils::AddNanoseconds(kStamp, kHour)), "1 hour ago");
  // The zero time, which stands for an absent time, is far in the past.
  EXPECT_EQ(utils::FormatTimeStamp(Time{}, kStamp), "Mon Jan 01 01:00:00 0001 (CET)");
}

// Counts are cut to whole units, with a month of 30 days and a year of 360: 359 days make 11
// months. Two years begin early, at 540 days, while 1080 days make three. From 13320 days, 37 such
// years, no count is given in either direction.
TEST_F(FormatTimeStampTest, RelativePhrases) {
  struct Case {
    std::int64_t ahead;
    const char* text;
  } cases[] = {
      {kSecond, "1 second from now"},
      {2 * kSecond, "2 seconds from now"},
      {59 * kSecond, "59 seconds from now"},
      {119 * kSecond, "1 minute from now"},
      {120 * kSecond, "2 minutes from now"},
      {kHour, "1 hour from now"},
      {2 * kHour, "2 hours from now"},
      {kDay, "1 day from now"},
      {6 * kDay, "6 days from now"},
      {7 * kDay, "1 week from now"},
      {15 * kDay, "2 weeks from now"},
      {30 * kDay, "1 month from now"},
      {61 * kDay, "2 months from now"},
      {359 * kDay, "11 months from now"},
      {360 * kDay, "1 year from now"},
      {539 * kDay, "1 year from now"},
      {540 * kDay, "2 years from now"},
      {719 * kDay, "2 years from now"},
      {1080 * kDay, "3 years from now"},
      {13319 * kDay, "36 years from now"},
      {13320 * kDay, "a long while from now"},
      {-13320 * kDay, "a long while ago"},
      {-45 * kDay, "1 month ago"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils::RelativePhrase(utils::AddNanoseconds(kStamp, c.ahead), kStamp), c.text) << c.ahead;
  }
  // The gap of about two thousand years does not fit in 64-bit nanoseconds, which reach some 292
  // years, yet it must still read as past.
  EXPECT_EQ(utils::RelativePhrase(Time{}, kStamp), "a long while ago");
}

using ParseHumanizedTimeTest = LocalZoneTest;

// The parts run from days down to seconds and their sum is taken off now. A malformed number
// cancels only its own part, so "1.2.3h30m" is 30 minutes, whereas an unknown unit, a sign or a
// leading space turns the whole result into the zero time.
TEST_F(ParseHumanizedTimeTest, SpanBeforeNow) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> span;  // none: the zero time
  } cases[] = {
      {"1d12h", 36 * kHour},
      {"90m", 90 * 60 * kSecond},
      {"1.5h", 90 * 60 * kSecond},
      {"1d2h3m4s", kDay + 2 * kHour + 3 * 60 * kSecond + 4 * kSecond},
      {".5m", 30 * kSecond},
      {"1.5d", 36 * kHour},
      {"0.0000000015s", 1},  // cut to whole nanoseconds
      {"", 0},
      {"1.2.3h", 0},          // not a number: counts as 0
      {"1.2.3h30m", 30 * 60 * kSecond},
      {"2x", std::nullopt},
      {"h", std::nullopt},
      {"1s1m", std::nullopt},  // parts out of order
      {"1e3s", std::nullopt},
      {" 1h", std::nullopt},
      {"-1h", std::nullopt},
  };
  for (const Case& c : cases) {
    Time got = utils::ParseHumanizedTime(c.text, kStamp);
    // Tests presence, not value: the rows with span 0 expect now itself, not the zero time.
    if (c.span) {
      EXPECT_EQ(got, utils::AddNanoseconds(kStamp, -*c.span)) << c.text;
    } else {
      EXPECT_TRUE(got.IsZero()) << c.text;
    }
  }
}

using ParseRFC3339TimeTest = LocalZoneTest;

// The written offset is subtracted to get UTC: 10:00 at -01:30 is 11:30 UTC, hence k10Utc + 5400.
// Without a zone the local one applies, so 2024-02-29 begins at 23:00 UTC the day before.
TEST_F(ParseRFC3339TimeTest, EveryLayout) {
  constexpr std::int64_t k10Utc = 1714557600;     // 2024-05-01 10:00 UTC
  constexpr std::int64_t k10Local = 1714550400;   // 2024-05-01 10:00 CEST
  struct Case {
    const char* text;
    std::int64_t seconds;
    std::int32_t nanos;
    std::int32_t offset;
  } cases[] = {
      {"2024-05-01T10:00:00.123456789+02:00", k10Local, 123456789, 7200},  // 1
      {"2024-05-01T10:00:00Z", k10Utc, 0, 0},                              // 1, 2
      {"2024-05-01T10:00:00.5-01:30", k10Utc + 5400, 500000000, -5400},
      {"2024-05-01 10:00Z", k10Utc, 0, 0},                                 // 7
      {"2024-05-01T10:00Z", k10Utc, 0, 0},                                 // 8
      {"2024-05-01 10:00:00Z", k10Utc, 0, 0},                              // 10
      {"2024-05-01 10:00:00.1Z", k10Utc, 100000000, 0},
      {"2024-05-01T10:00:00.7Z", k10Utc, 700000000, 0},                    // 11
      {"2024-05-01 10:00:00.123Z", k10Utc, 123000000, 0},                  // 14
      {"2024-05-01T10:00:00.123Z", k10Utc, 123000000, 0},                  // 15
      {"2024-05-01 10:00:00.123456Z", k10Utc, 123456000, 0},               // 18
      {"2024-05-01T10:00:00.123456Z", k10Utc, 123456000, 0},               // 19
      {"2024-05-01 10:00:00.123456+02:00", k10Local, 123456000, 7200},     // 20, 28
      {"2024-05-01 10:00:00.123456+0200", k10Local, 123456000, 7200},      // 21, 30
      {"2024-05-01T10:00:00.123456-0130", k10Utc + 5400, 123456000, -5400},  // 22, 31
      {"2024-05-01 10:00+02:00", k10Local, 0, 7200},                       // 23
      {"2024-05-01T10:00-02:00", k10Utc + 7200, 0, -7200},                 // 24
      {"2024-05-01 10:00:00+02:00", k10Local, 0, 7200},                    // 25
      {"2024-05-01T10:00:00+00:00", k10Utc, 0, 0},                         // 26
      {"2024-05-01T10:00:00+0200", k10Local, 0, 7200},                     // 27
      {"2024-05-01T10:00:00.123456+02:00", k10Local, 123456000, 7200},     // 29
      {"2024-05-01T10:00:00.123456+0200", k10Local, 123456000, 7200},      // 31
      {"2024-01-15 10:00", 1705309200, 0, 3600},                           // winter time
      {"2024-02-29", 1709161200, 0, 3600},                                 // leap day
      {"0001-01-01T00:00:00Z", Time().UnixSeconds(), 0, 0},
  };
  for (const Case& c : cases) {
    Time got = utils::ParseRFC3339Time(c.text);
    EXPECT_EQ(got.UnixSeconds(), c.seconds) << c.text;
    EXPECT_EQ(got.Nanos(), c.nanos) << c.text;
    // The instant alone would not show a lost zone: 10:00+02:00 and 08:00Z are the same second.
    EXPECT_EQ(got.OffsetSeconds(), c.offset) << c.text;
  }
}

TEST_F(ParseRFC3339TimeTest, TextThatDoesNotParse) {
  // Several rows sit just past an accepted form: nine fraction digits pass and ten fail, and an
  // offset without a colon passes after six digits but not after these four.
  for (const char* text : {"", "yesterday", "2024-05-01 ", "2024-5-01", "24-05-01", "2024-13-01", "2024-00-10",
                           "2023-02-29", "2024-04-31", "2024-05-01T24:00", "2024-05-01T10:60", "2024-05-01T10:00:60",
                           "2024-05-01T10:00:00.", "2024-05-01T10:00:00.1234567890", "2024-05-01T10:00:00+02",
                           "2024-05-01 10:00:00 +02:00", "2024-05-01t10:00", "2024-05-01T10:00:00z",
                           "2024-05-01 10:00:00.12Z+02:00", "2024-05-01T10:00.5", "2024-05-01 10:00:00.1234+0200",
                           "2024-05-01T10:00:00+24:00", "2024-05-01T10:00:00+02:00 "}) {
    EXPECT_TRUE(utils::ParseRFC3339Time(text).IsZero()) << text;
  }
}

}  // namespace
