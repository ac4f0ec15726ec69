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

}  // namespace
