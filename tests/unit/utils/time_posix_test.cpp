#include "utils/formats/time.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "central_european_zone.hpp"

namespace {

// Summer time comes from the rules that TZ spells out, which only the POSIX C library reads.
using SummerTimeTest = testing_support::CentralEuropeanZone;

TEST_F(SummerTimeTest, ShowsItsOwnAbbreviation) {
  const vandrel::Timestamp summer = vandrel::Timestamp::FromUnix(1714557600);  // 2024-05-01 10:00 UTC
  const std::int64_t twoDays = std::int64_t(2) * 24 * 3600 * 1'000'000'000;
  EXPECT_EQ(utils::FormatTimeStamp(summer, utils::AddNanoseconds(summer, twoDays)), "Wed May 01 12:00:00 2024 (CEST)");
}

// A time written without a zone is read in the local one, here in its summer time.
TEST_F(SummerTimeTest, LayoutsWithoutAZoneReadLocalTime) {
  constexpr std::int64_t k10Local = 1714550400;  // 2024-05-01 10:00 CEST
  struct Case {
    const char* text;
    std::int64_t seconds;
    std::int32_t nanos;
  } cases[] = {
      {"2024-05-01 10:00:00", k10Local, 0},                 // 3
      {"2024-05-01 10:00:00.12", k10Local, 120000000},
      {"2024-05-01", k10Local - 10 * 3600, 0},              // 4
      {"2024-05-01 10:00", k10Local, 0},                    // 5
      {"2024-05-01T10:00", k10Local, 0},                    // 6
      {"2024-05-01T10:00:00", k10Local, 0},                 // 9
      {"2024-05-01T10:00:00.5", k10Local, 500000000},
      {"2024-05-01 10:00:00.123", k10Local, 123000000},     // 12
      {"2024-05-01T10:00:00.123", k10Local, 123000000},     // 13
      {"2024-05-01 10:00:00.123456", k10Local, 123456000},  // 16
      {"2024-05-01T10:00:00.123456", k10Local, 123456000},  // 17
  };
  for (const Case& c : cases) {
    vandrel::Timestamp got = utils::ParseRFC3339Time(c.text);
    EXPECT_EQ(got.UnixSeconds(), c.seconds) << c.text;
    EXPECT_EQ(got.Nanos(), c.nanos) << c.text;
    EXPECT_EQ(got.OffsetSeconds(), 7200) << c.text;
  }
}

}  // namespace
