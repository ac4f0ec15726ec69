/*
 * Checks how `Timestamp` turns text into an instant with an offset and back. `Parse` returns a
 * value or an error, and `Format` can fail too, because `FromUnix` accepts seconds whose year has
 * no four-digit form. Seconds and nanoseconds identify the instant, while the offset decides how
 * it is written and which year it falls in.
 */
#include "vandrel/timestamp.hpp"

#include <gtest/gtest.h>

namespace {

using vandrel::Timestamp;

TEST(Timestamp, ReadsAndWritesInItsOwnOffset) {
  struct Case {
    std::string in, out;
  };
  // Trailing zeros of a fraction are dropped, so `.500` becomes `.5` and `.000` disappears. A
  // tenth digit is cut, not rounded. A zero offset of either sign is written as `Z`. The +09:00
  // row is a leap second too, since 08:59:60 there is 23:59:60 UTC.
  const Case cases[] = {
      {"2026-01-02T03:04:05Z", "2026-01-02T03:04:05Z"},
      {"2026-01-02T03:04:05.500+01:00", "2026-01-02T03:04:05.5+01:00"},
      {"2026-01-02T03:04:05.000Z", "2026-01-02T03:04:05Z"},
      {"2026-01-02T03:04:05.1Z", "2026-01-02T03:04:05.1Z"},
      {"2026-01-02T03:04:05.123456789-05:30", "2026-01-02T03:04:05.123456789-05:30"},
      {"2026-01-02T03:04:05.1234567891Z", "2026-01-02T03:04:05.123456789Z"},
      {"2026-01-02T03:04:05+00:00", "2026-01-02T03:04:05Z"},
      {"2026-01-02T03:04:05-00:00", "2026-01-02T03:04:05Z"},
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"},
      {"0000-01-01T00:30:00+01:00", "0000-01-01T00:30:00+01:00"},
      {"9999-12-31T23:59:59.999999999-23:59", "9999-12-31T23:59:59.999999999-23:59"},
      {"2024-02-29T12:00:00Z", "2024-02-29T12:00:00Z"},
      {"1600-03-01T00:00:00Z", "1600-03-01T00:00:00Z"},
      {"2025-01-01t12:00:00z", "2025-01-01T12:00:00Z"},
      // A leap second is the last instant of its minute, whatever its fraction.
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:59.999999999Z"},
      {"2016-12-31T23:59:60.25Z", "2016-12-31T23:59:59.999999999Z"},
      {"2017-01-01T08:59:60+09:00", "2017-01-01T08:59:59.999999999+09:00"},
  };
  for (const auto& c : cases) {
    vandrel::Result<vandrel::Timestamp> parsed = Timestamp::Parse(c.in);
    ASSERT_FALSE(parsed.err) << c.in << ": " << parsed.err.Message();
    vandrel::Result<std::string> text = parsed.value.Format();
    EXPECT_FALSE(text.err);
    EXPECT_EQ(text.value, c.out);
  }
}

TEST(Timestamp, SameInstantAcrossOffsets) {
  Timestamp a = Timestamp::Parse("2026-01-02T03:04:05.5+01:00").value;
  Timestamp b = Timestamp::Parse("2026-01-02T02:04:05.5Z").value;
  // 03:04:05 at +01:00 is 02:04:05 UTC, so both give the same seconds although their offsets
  // differ.
  EXPECT_EQ(a.UnixSeconds(), b.UnixSeconds());
  EXPECT_EQ(a.Nanos(), 500000000);
  EXPECT_EQ(a.OffsetSeconds(), 3600);
  EXPECT_EQ(Timestamp::FromUnix(0, 120000000).Format().value, "1970-01-01T00:00:00.12Z");
}

TEST(Timestamp, ZeroTime) {
  // The default is the first instant of year 1, not the Unix epoch, so parsing that text gives an
  // equal value.
  Timestamp zero;
  EXPECT_TRUE(zero.IsZero());
  EXPECT_EQ(zero.Format().value, "0001-01-01T00:00:00Z");
  EXPECT_EQ(Timestamp::Parse("0001-01-01T00:00:00Z").value, zero);
}

TEST(Timestamp, RefusesWhatIsNotRfc3339) {
  // Dates are checked against the calendar: 2025 is no leap year, so February 29 is refused.
  // Second 61 fails although 60 is accepted as a leap second. An offset needs its colon, hours
  // below 24 and minutes below 60, and a decimal point needs digits after it.
  const std::string cases[] = {"", "2026-01-02", "2026-01-02T03:04:05", "2026-01-02 03:04:05Z",
                               "2026-13-02T03:04:05Z", "2026-02-30T03:04:05Z", "2025-02-29T00:00:00Z",
                               "2026-01-02T24:00:00Z", "2026-01-02T03:60:00Z", "2026-01-02T03:04:61Z",
                               "2026-01-02x03:04:05Z", "2026-01-02T03:04:05y", "2026-01-02T03:04:05+0100",
                               "2026-01-02T03:04:05+24:00", "2026-01-02T03:04:05.Z", "2026-01-02T03:04:05ZZ",
                               "+026-01-02T03:04:05Z", "2026-01-02T03:04:05+01:60"};
  for (const auto& text : cases) {
    vandrel::Result<vandrel::Timestamp> parsed = Timestamp::Parse(text);
    EXPECT_TRUE(parsed.err) << text;
  }
  EXPECT_EQ(Timestamp::Parse("x").err.Message(), "parsing time \"x\" as RFC 3339: not in the form YYYY-MM-DDTHH:MM:SS");
}

TEST(Timestamp, YearOutsideZeroTo9999IsAnEncodingError) {
  Timestamp before = Timestamp::Parse("0000-01-01T00:00:00Z").value;
  EXPECT_FALSE(before.Format().err);
  // One second before year 0 can be held as a value; only writing it fails.
  EXPECT_EQ(Timestamp::FromUnix(before.UnixSeconds() - 1).Format().err.Message(),
            "timestamp year outside of range [0,9999]");
  Timestamp last = Timestamp::Parse("9999-12-31T23:59:59Z").value;
  // One second later is year 10000 in UTC. At an offset of -3600 the same instant reads 23:00:00
  // on the last day of 9999, so it can be written.
  EXPECT_TRUE(Timestamp::FromUnix(last.UnixSeconds() + 1).Format().err);
  // The year counts in the timestamp's own offset.
  EXPECT_FALSE(Timestamp::FromUnix(last.UnixSeconds() + 1, 0, -3600).Format().err);
  // The extreme second counts must also end in an error, not in a wrapped-around date.
  EXPECT_TRUE(Timestamp::FromUnix(INT64_MAX).Format().err);
  EXPECT_TRUE(Timestamp::FromUnix(INT64_MIN).Format().err);
}

}  // namespace
