#pragma once
// Points in time as the tables show them and as users type them. All formatting uses the local
// zone, which follows TZ.

#include <compare>
#include <cstdint>
#include <string>

namespace utils {

// A point in time with the UTC offset it was given in. Seconds since the Unix epoch reach back to
// the zero time, the first instant of year 1 in UTC, which the parsers give for text they cannot
// read and which stands for an absent time; a nanosecond clock cannot hold it.
struct Time {
  static constexpr std::int64_t kZeroUnixSeconds = -62135596800;

  std::int64_t unix_seconds = kZeroUnixSeconds;
  std::int32_t nanos = 0;           // 0 to 999,999,999
  std::int32_t offset_seconds = 0;  // east of UTC; does not take part in comparisons

  bool IsZero() const { return unix_seconds == kZeroUnixSeconds && nanos == 0; }
  friend bool operator==(const Time& a, const Time& b) {
    return a.unix_seconds == b.unix_seconds && a.nanos == b.nanos;
  }
  friend std::strong_ordering operator<=>(const Time& a, const Time& b) {
    if (auto c = a.unix_seconds <=> b.unix_seconds; c != 0) return c;
    return a.nanos <=> b.nanos;
  }
};

// The system clock's current time, in the local zone.
Time Now();

// `time` moved by `nanoseconds` (negative: earlier), in the local zone.
Time AddNanoseconds(const Time& time, std::int64_t nanoseconds);

// The layouts of FormatTimeStamp, for FormatTimeStampP:
// "Tue Nov 10 14:03:22 2026 (CET)" and "14:03:22 (CET)".
inline constexpr const char* kLongLayout = "%a %b %d %H:%M:%S %Y (%Z)";
inline constexpr const char* kShortLayout = "%H:%M:%S (%Z)";

// A relative phrase up to 12 hours ago and for every future time; the short layout up to a day
// ago; the long layout beyond.
std::string FormatTimeStamp(const Time& timestamp, const Time& now = Now());

// A relative phrase up to 12 hours ago and for every future time; otherwise `timestamp` in the
// local zone formatted by `pattern`, whose directives are %a (weekday), %b (month), %d (day,
// two digits), %-d (day), %H, %M, %S, %Y (four digits), %Z (zone abbreviation) and %%.
std::string FormatTimeStampP(const Time& timestamp, const std::string& pattern, const Time& now = Now());

// "now", "5 seconds ago", "1 minute from now", ... "a long while ago".
std::string RelativePhrase(const Time& timestamp, const Time& now);

// `now` minus a span written as optional parts "<n>d", "<n>h", "<n>m", "<n>s" in this order,
// numbers with decimals allowed ("1d12h", "1.5h"); the zero time when the text has another form.
Time ParseHumanizedTime(const std::string& timeStr, const Time& now = Now());

// A date, or a date and a time with an optional fraction and zone, in one of the accepted
// layouts; without a zone the time is local, with a trailing "Z" it is UTC. The zero time when
// no layout reads the whole text.
Time ParseRFC3339Time(const std::string& timeStr);

}  // namespace utils
