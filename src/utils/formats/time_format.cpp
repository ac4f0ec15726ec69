/*
 * Turns timestamps into text and does the nanosecond arithmetic behind it. A formatting call first
 * measures the distance between the two times; below 12 hours, or for a future time,
 * RelativePhrase picks a phrase from a table, otherwise FormatLocal walks the pattern over the
 * local calendar fields. Now and AddNanoseconds build timestamps that carry the local zone's
 * offset at their own moment. The functions share constants only and keep no state.
 */
#include <array>
#include <chrono>
#include <cstdio>
#include <limits>

#include "utils/formats/local_time.hpp"
#include "utils/formats/time.hpp"

namespace utils {

using vandrel::Timestamp;

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kWeek = 7 * kDay;
// Months are a flat 30 days, which makes a year 360 days: good enough for phrases, not for
// calendar arithmetic.
constexpr std::int64_t kMonth = 30 * kDay;
constexpr std::int64_t kYear = 12 * kMonth;

// `a` - `b` in nanoseconds, held at the ends of the range like a clock duration.
std::int64_t Difference(const Timestamp& a, const Timestamp& b) {
  // The product needs 128 bits: 64-bit nanoseconds span about 292 years, and the zero time in year
  // 1 lies much further back than that.
  __int128 d = static_cast<__int128>(a.UnixSeconds() - b.UnixSeconds()) * kSecond + (a.Nanos() - b.Nanos());
  if (d > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (d < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

struct Magnitude {
  std::int64_t below;
  const char* text;  // "%d" takes the difference divided by `unit`
  std::int64_t unit;
};

// Ordered by ascending `below`, an exclusive bound; the first row above the difference wins. 90
// seconds passes the 60-second row and gives "1 minute"; 150 seconds reaches "%d minutes" and
// gives 150 / 60 = 2.
constexpr std::array<Magnitude, 17> kMagnitudes = {{
    {kSecond, "now", 1},
    {2 * kSecond, "1 second", 1},
    {kMinute, "%d seconds", kSecond},
    {2 * kMinute, "1 minute", 1},
    {kHour, "%d minutes", kMinute},
    {2 * kHour, "1 hour", 1},
    {kDay, "%d hours", kHour},
    {2 * kDay, "1 day", 1},
    {kWeek, "%d days", kDay},
    {2 * kWeek, "1 week", 1},
    {kMonth, "%d weeks", kWeek},
    {2 * kMonth, "1 month", 1},
    {kYear, "%d months", kMonth},
    {18 * kMonth, "1 year", 1},
    {2 * kYear, "2 years", 1},
    {37 * kYear, "%d years", kYear},
    {std::numeric_limits<std::int64_t>::max(), "a long while", 1},
}};

std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

std::string FormatLocal(const Timestamp& time, const std::string& pattern) {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const LocalFields zoned = ToLocalFields(static_cast<std::time_t>(time.UnixSeconds()));
  const std::tm& local = zoned.fields;
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A lone '%' at the very end has no directive to read, so it is copied as it is.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    char directive = pattern[++i];
    if (directive == '-' && i + 1 < pattern.size() && pattern[i + 1] == 'd') {
      ++i;
      out += std::to_string(local.tm_mday);
      continue;
    }
    switch (directive) {
      case 'a': out += kDays[static_cast<std::size_t>(local.tm_wday)]; break;
      case 'b': out += kMonths[static_cast<std::size_t>(local.tm_mon)]; break;
      case 'd': out += TwoDigits(local.tm_mday); break;
      case 'H': out += TwoDigits(local.tm_hour); break;
      case 'M': out += TwoDigits(local.tm_min); break;
      case 'S': out += TwoDigits(local.tm_sec); break;
      case 'Y': {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d", local.tm_year + 1900);
        out += buffer;
        break;
      }
      case 'Z': out += zoned.zone; break;
      case '%': out += '%'; break;
      // Unknown directives stay in the text with their '%', including a "%-" that no 'd' follows.
      default:
        out += '%';
        out += directive;
    }
  }
  return out;
}

}  // namespace

Timestamp Now() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  Timestamp epoch = Timestamp::FromUnix(0);
  // Goes through AddNanoseconds so that the result gets the zone's offset at the present moment,
  // not the one at the epoch.
  return AddNanoseconds(epoch, ns);
}

Timestamp AddNanoseconds(const Timestamp& time, std::int64_t nanoseconds) {
  __int128 total = static_cast<__int128>(time.UnixSeconds()) * kSecond + time.Nanos() + nanoseconds;
  __int128 seconds = total / kSecond;
  __int128 rest = total % kSecond;
  // Division cuts towards zero, so a moment before the epoch can leave a negative rest. A total of
  // -1 gives 0 seconds and rest -1, which becomes second -1 with 999,999,999 nanoseconds.
  if (rest < 0) {
    rest += kSecond;
    --seconds;
  }
  const LocalFields local = ToLocalFields(static_cast<std::time_t>(seconds));
  return Timestamp::FromUnix(static_cast<std::int64_t>(seconds), static_cast<std::int32_t>(rest),
                             static_cast<std::int32_t>(local.offset));
}

std::string RelativePhrase(const Timestamp& timestamp, const Timestamp& now) {
  std::int64_t diff = Difference(now, timestamp);
  const char* label = " ago";
  if (diff < 0) {
    label = " from now";
    // The lowest value has no positive counterpart in 64 bits, so it is held at the highest.
    diff = diff == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -diff;
  }
  for (const Magnitude& m : kMagnitudes) {
    if (diff >= m.below) continue;
    // Within a second either way the phrase is plain "now", without "ago" or "from now".
    if (m.below == kSecond) return m.text;
    std::string text = m.text;
    if (std::size_t at = text.find("%d"); at != std::string::npos) {
      text.replace(at, 2, std::to_string(diff / m.unit));
    }
    return text + label;
  }
  // Reached when the difference was held at the maximum, which is not below the last row's bound.
  return std::string("a long while") + label;
}

std::string FormatTimeStampP(const Timestamp& timestamp, const std::string& pattern, const Timestamp& now) {
  // A future time gives a negative difference and so takes this branch too, however far off it is.
  // At exactly 12 hours the pattern applies.
  if (Difference(now, timestamp) < 12 * kHour) return RelativePhrase(timestamp, now);
  return FormatLocal(timestamp, pattern);
}

std::string FormatTimeStamp(const Timestamp& timestamp, const Timestamp& now) {
  // Exactly 24 hours still takes the short layout. The choice has no effect when FormatTimeStampP
  // answers with a phrase.
  const char* layout = Difference(now, timestamp) > kDay ? kLongLayout : kShortLayout;
  return FormatTimeStampP(timestamp, layout, now);
}

}  // namespace utils
