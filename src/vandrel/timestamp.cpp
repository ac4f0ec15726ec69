/*
 * Converts between RFC 3339 text and an instant kept as Unix seconds, nanoseconds and the zone
 * offset it was written with. Parse reads the local date and time, subtracts the offset and builds
 * the value through FromUnix, which normalizes it; Format adds the offset back, so the text shows
 * the same local time again.
 */
#include "vandrel/timestamp.hpp"

#include <chrono>

namespace vandrel {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}}
      .time_since_epoch()
      .count();
}

// Parses exactly `count` digits at `pos`; -1 when one of them is not a digit.
int Digits(std::string_view s, std::size_t pos, std::size_t count) {
  // The caller makes sure that s reaches to pos + count. The -1 needs no check of its own, as the
  // callers' range checks reject it.
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

void AppendDigits(std::string& out, std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

Error ParseError(std::string_view text, const char* reason) {
  return NewError("parsing time \"" + std::string(text) + "\" as RFC 3339: " + reason);
}

}  // namespace

Timestamp Timestamp::FromUnix(std::int64_t unix_seconds, std::int32_t nanos, std::int32_t offset_seconds) {
  Timestamp t;
  // Keep nanos within one second so that equal instants compare equal.
  unix_seconds += nanos / 1000000000;
  nanos %= 1000000000;
  // The remainder keeps the sign of nanos, so a negative one borrows a second: 10 s and -1 ns
  // become 9 s and 999999999 ns.
  if (nanos < 0) {
    nanos += 1000000000;
    --unix_seconds;
  }
  t.seconds_ = unix_seconds;
  t.nanos_ = nanos;
  t.offset_ = offset_seconds;
  return t;
}

Result<Timestamp> Timestamp::Parse(std::string_view s) {
  constexpr std::size_t kDateTime = 19;  // "2006-01-02T15:04:05"
  // The length is tested first, as the other tests and the Digits calls below index up to s[18].
  if (s.size() < kDateTime || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't') || s[13] != ':' ||
      s[16] != ':') {
    return {{}, ParseError(s, "not in the form YYYY-MM-DDTHH:MM:SS")};
  }
  int year = Digits(s, 0, 4), month = Digits(s, 5, 2), day = Digits(s, 8, 2);
  int hour = Digits(s, 11, 2), minute = Digits(s, 14, 2), second = Digits(s, 17, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 60) {
    return {{}, ParseError(s, "date or time out of range")};
  }
  using namespace std::chrono;
  // Catches days that their month lacks, such as 30 February, or 29 February outside a leap year.
  if (!(std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
        std::chrono::day{static_cast<unsigned>(day)})
           .ok()) {
    return {{}, ParseError(s, "day out of range")};
  }
  std::size_t pos = kDateTime;
  std::int32_t nanos = 0;
  // A point without a digit after it is left in place and then fails as a malformed zone.
  if (pos + 1 < s.size() && s[pos] == '.' && s[pos + 1] >= '0' && s[pos + 1] <= '9') {
    int scale = 100000000;
    for (++pos; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
      nanos += (s[pos] - '0') * scale;
      // After nine digits scale is 0, so further digits are read but add nothing: the fraction is
      // cut, not rounded. ".25" gives 200000000 + 50000000.
      scale /= 10;
    }
  }
  // A leap second has no instant of its own here: it reads as the last instant of its minute.
  if (second == 60) {
    second = 59;
    nanos = 999999999;
  }
  std::string_view zone = s.substr(pos);
  std::int32_t offset = 0;
  if (zone != "Z" && zone != "z") {
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') {
      return {{}, ParseError(s, "missing or malformed zone")};
    }
    int zh = Digits(zone, 1, 2), zm = Digits(zone, 4, 2);
    if (zh < 0 || zh > 23 || zm < 0 || zm > 59) return {{}, ParseError(s, "zone out of range")};
    // "-05:30" gives -(5 * 60 + 30) * 60 = -19800, and subtracting that below moves the instant
    // later, to UTC.
    offset = (zh * 60 + zm) * 60 * (zone[0] == '-' ? -1 : 1);
  }
  std::int64_t local = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  return {FromUnix(local - offset, nanos, offset), Error()};
}

Result<std::string> Timestamp::Format() const {
  // Bounds of the writable years, as local seconds since the Unix epoch.
  static const std::int64_t kFirst = DaysFromCivil(0, 1, 1) * kSecondsPerDay;
  static const std::int64_t kEnd = DaysFromCivil(10000, 1, 1) * kSecondsPerDay;
  // The offset is taken from the bounds rather than added to seconds_, which could overflow for
  // extreme values.
  if (seconds_ < kFirst - offset_ || seconds_ >= kEnd - offset_) {
    return {"", NewError("timestamp year outside of range [0,9999]")};
  }
  std::int64_t local = seconds_ + offset_;
  std::int64_t days = local / kSecondsPerDay;
  std::int64_t rest = local % kSecondsPerDay;
  // Division rounds towards zero, so times before 1970 need a step back: local -1 gives day 0 and
  // rest -1, corrected to day -1 and rest 86399, that is 1969-12-31T23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  using namespace std::chrono;
  year_month_day date{sys_days{std::chrono::days{days}}};
  std::string out;
  // The longest form: 19 characters of date and time, 10 of fraction and 6 of zone.
  out.reserve(35);
  AppendDigits(out, static_cast<int>(date.year()), 4);
  out += '-';
  AppendDigits(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  AppendDigits(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  AppendDigits(out, rest / 3600, 2);
  out += ':';
  AppendDigits(out, rest / 60 % 60, 2);
  out += ':';
  AppendDigits(out, rest % 60, 2);
  if (nanos_ != 0) {
    std::string fraction;
    AppendDigits(fraction, nanos_, 9);
    // Drops trailing zeros, so 500000000 becomes "5"; nanos_ is not 0 here, so at least one digit
    // stays.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    out += '.';
    out += fraction;
  }
  if (offset_ == 0) {
    out += 'Z';
  } else {
    std::int32_t minutes = (offset_ < 0 ? -offset_ : offset_) / 60;
    out += offset_ < 0 ? '-' : '+';
    AppendDigits(out, minutes / 60, 2);
    out += ':';
    AppendDigits(out, minutes % 60, 2);
  }
  return {out, Error()};
}

}  // namespace vandrel
