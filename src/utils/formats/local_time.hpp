#pragma once
// The local zone's view of a moment, from the C library: localtime_r, timegm and mktime with the
// zone fields of the broken-down time on POSIX systems (local_time_posix.cpp); Windows has other
// names for them and keeps the offset and the zone's name apart (local_time_win.cpp).

#include <ctime>
#include <string>

namespace utils {

// A moment in the local zone: its calendar fields, its offset east of UTC in seconds and the
// zone's abbreviation.
struct LocalFields {
  std::tm fields{};
  long offset = 0;
  std::string zone;
};

LocalFields ToLocalFields(std::time_t seconds);

// The moment of calendar fields read as UTC.
std::time_t FromUtcFields(std::tm fields);

// The moment of calendar fields read in the local zone (tm_isdst -1: whichever applies then), and
// the zone's offset east of UTC at that moment in `offset`.
std::time_t FromLocalFields(std::tm fields, long& offset);

}  // namespace utils
