/*
 * Reads the two kinds of time text that users type: calendar dates and spans back from now. For a
 * date, each layout in the table is tried with a new Reader, whose position moves through the text
 * as the Read functions consume it; the first complete match goes to ToTime, which resolves it by
 * its written offset or by the local zone. For a span, a regular expression splits the text into
 * day, hour, minute and second parts, which are summed in nanoseconds and subtracted from `now`.
 * The two paths share no state, and both answer unreadable text with a default Timestamp.
 */
#include <re2/re2.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "utils/formats/local_time.hpp"
#include "utils/formats/time.hpp"

namespace utils {

using vandrel::Timestamp;

namespace {

// --- ParseRFC3339Time -------------------------------------------------------------------------

enum class Fraction {
  None,        // no fraction allowed
  Optional,    // a dot and 1 to 9 digits, or nothing
  Exactly3,    // a dot and exactly 3 digits
  Exactly6,    // a dot and exactly 6 digits
};

enum class Zone {
  None,        // local time
  Z,           // the letter Z
  ZOrColon,    // Z or +hh:mm
  ZOrNoColon,  // Z or +hhmm
  Colon,       // +hh:mm
  NoColon,     // +hhmm
};

// One accepted form of the text. Without `has_time` the other members are not looked at, and
// `fraction` counts only together with `seconds`.
struct Layout {
  bool has_time;
  char separator;  // between date and time
  bool seconds;
  Fraction fraction;
  Zone zone;
};

// Tried in this order; the first that reads the whole text wins. A layout with seconds and no
// fraction of its own still takes a fraction after the seconds.
constexpr std::array<Layout, 31> kLayouts = {{
    {true, 'T', true, Fraction::Optional, Zone::ZOrColon},      // 1
    {true, 'T', true, Fraction::Optional, Zone::ZOrColon},      // 2
    {true, ' ', true, Fraction::Optional, Zone::None},          // 3
    {false, 0, false, Fraction::None, Zone::None},              // 4
    {true, ' ', false, Fraction::None, Zone::None},             // 5
    {true, 'T', false, Fraction::None, Zone::None},             // 6
    {true, ' ', false, Fraction::None, Zone::Z},                // 7
    {true, 'T', false, Fraction::None, Zone::Z},                // 8
    {true, 'T', true, Fraction::Optional, Zone::None},          // 9
    {true, ' ', true, Fraction::Optional, Zone::Z},             // 10
    {true, 'T', true, Fraction::Optional, Zone::Z},             // 11
    {true, ' ', true, Fraction::Exactly3, Zone::None},          // 12
    {true, 'T', true, Fraction::Exactly3, Zone::None},          // 13
    {true, ' ', true, Fraction::Exactly3, Zone::Z},             // 14
    {true, 'T', true, Fraction::Exactly3, Zone::Z},             // 15
    {true, ' ', true, Fraction::Exactly6, Zone::None},          // 16
    {true, 'T', true, Fraction::Exactly6, Zone::None},          // 17
    {true, ' ', true, Fraction::Exactly6, Zone::Z},             // 18
    {true, 'T', true, Fraction::Exactly6, Zone::Z},             // 19
    {true, ' ', true, Fraction::Exactly6, Zone::ZOrColon},      // 20
    {true, ' ', true, Fraction::Exactly6, Zone::ZOrNoColon},    // 21
    {true, 'T', true, Fraction::Exactly6, Zone::ZOrNoColon},    // 22
    {true, ' ', false, Fraction::None, Zone::Colon},            // 23
    {true, 'T', false, Fraction::None, Zone::Colon},            // 24
    {true, ' ', true, Fraction::Optional, Zone::Colon},         // 25
    {true, 'T', true, Fraction::Optional, Zone::Colon},         // 26
    {true, 'T', true, Fraction::Optional, Zone::NoColon},       // 27
    {true, ' ', true, Fraction::Exactly6, Zone::Colon},         // 28
    {true, 'T', true, Fraction::Exactly6, Zone::Colon},         // 29
    {true, ' ', true, Fraction::Exactly6, Zone::NoColon},       // 30
    {true, 'T', true, Fraction::Exactly6, Zone::NoColon},       // 31
}};

// What a layout read, not yet resolved to a moment. The defaults make a date alone mean midnight,
// and with no offset that is local midnight.
struct Fields {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::int32_t nanos = 0;
  std::optional<int> offset;  // seconds east of UTC; none for local time
};

// A cursor over the text. `pos_` never passes the end, so the subtraction in Number cannot wrap.
// Take and Number leave the position alone when they fail; Digits may have moved it, which does no
// harm because a failure ends the attempt at that layout.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }
  // Exactly `count` digits as a number.
  bool Number(int count, int& value) {
    if (text_.size() - pos_ < static_cast<std::size_t>(count)) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
      char c = text_[pos_ + static_cast<std::size_t>(i)];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    pos_ += static_cast<std::size_t>(count);
    return true;
  }
  // The digits after a dot, up to 9 of them, as nanoseconds; `count` is how many there were.
  bool Digits(std::int32_t& nanos, int& count) {
    count = 0;
    nanos = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      // Stops before a tenth digit is added, so the value stays at most 999,999,999 and fits 32
      // bits.
      if (++count > 9) return false;
      nanos = nanos * 10 + (text_[pos_++] - '0');
    }
    // Scales to nine places: ".25" reads 25 from two digits, and seven more multiplications make
    // it 250,000,000.
    for (int i = count; i < 9; ++i) nanos *= 10;
    return count > 0;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// 2000 is a leap year and 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table.
int DaysIn(int month, int year) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool ReadOffset(Reader& in, bool colon, Fields& out) {
  int sign = in.Take('+') ? 1 : (in.Take('-') ? -1 : 0);
  int hours = 0, minutes = 0;
  // The operands run from left to right and each consumes its text, so their order is the order of
  // the characters.
  if (sign == 0 || !in.Number(2, hours) || (colon && !in.Take(':')) || !in.Number(2, minutes)) return false;
  if (hours > 23 || minutes > 59) return false;
  // The sign covers hours and minutes alike: "-03:30" is -(10800 + 1800) = -12600.
  out.offset = sign * (hours * 3600 + minutes * 60);
  return true;
}

// Consumes the zone suffix that the layout asks for. Zone::None consumes nothing and leaves
// `offset` empty; a suffix that is there anyway then fails the end-of-text check in Read.
bool ReadZone(Reader& in, Zone zone, Fields& out) {
  switch (zone) {
    case Zone::None:
      return true;
    case Zone::Z:
      // A trailing Z names UTC, as everywhere else it is written.
      if (!in.Take('Z')) return false;
      out.offset = 0;
      return true;
    case Zone::ZOrColon:
    case Zone::ZOrNoColon:
      if (in.Take('Z')) {
        out.offset = 0;
        return true;
      }
      return ReadOffset(in, zone == Zone::ZOrColon, out);
    case Zone::Colon:
      return ReadOffset(in, true, out);
    case Zone::NoColon:
      return ReadOffset(in, false, out);
  }
  return false;
}

bool ReadFraction(Reader& in, Fraction fraction, Fields& out) {
  // Without a dot, only the two exact kinds fail. Fraction::None succeeds even before a dot and
  // leaves it unread.
  if (fraction == Fraction::None || !in.Peek('.')) return fraction == Fraction::None || fraction == Fraction::Optional;
  in.Take('.');
  int count = 0;
  if (!in.Digits(out.nanos, count)) return false;
  return fraction == Fraction::Optional || (fraction == Fraction::Exactly3 ? count == 3 : count == 6);
}

std::optional<Fields> Read(std::string_view text, const Layout& layout) {
  Reader in(text);
  Fields f;
  if (!in.Number(4, f.year) || !in.Take('-') || !in.Number(2, f.month) || !in.Take('-') || !in.Number(2, f.day)) {
    return std::nullopt;
  }
  if (layout.has_time) {
    if (!in.Take(layout.separator) || !in.Number(2, f.hour) || !in.Take(':') || !in.Number(2, f.minute)) {
      return std::nullopt;
    }
    if (layout.seconds && (!in.Take(':') || !in.Number(2, f.second) || !ReadFraction(in, layout.fraction, f))) {
      return std::nullopt;
    }
    if (!ReadZone(in, layout.zone, f)) return std::nullopt;
  }
  // Text left over rejects the layout, so a short layout cannot accept the beginning of a longer
  // text.
  if (!in.AtEnd()) return std::nullopt;
  // The month is checked before DaysIn uses it as an index. Values are refused rather than carried
  // over: February 29 of 1900, hour 24 and second 60 all fail.
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > DaysIn(f.month, f.year) || f.hour > 23 ||
      f.minute > 59 || f.second > 59) {
    return std::nullopt;
  }
  return f;
}

Timestamp ToTime(const Fields& f) {
  tm broken{};
  broken.tm_year = f.year - 1900;
  broken.tm_mon = f.month - 1;
  broken.tm_mday = f.day;
  broken.tm_hour = f.hour;
  broken.tm_min = f.minute;
  broken.tm_sec = f.second;
  broken.tm_isdst = -1;
  if (f.offset) {
    // The fields are read as UTC and the offset is taken off: 14:00 at +01:00 is 14:00 less 3600
    // seconds, or 13:00 UTC. The written offset stays with the timestamp.
    return Timestamp::FromUnix(static_cast<std::int64_t>(FromUtcFields(broken)) - *f.offset, f.nanos, *f.offset);
  }
  long offset = 0;
  const std::time_t seconds = FromLocalFields(broken, offset);
  return Timestamp::FromUnix(static_cast<std::int64_t>(seconds), f.nanos, static_cast<std::int32_t>(offset));
}

// --- ParseHumanizedTime -----------------------------------------------------------------------

// A part that is not a valid decimal number (such as "1.2.3") counts as 0.
double PartValue(std::string_view digits) {
  // The pattern lets through digits and dots in any arrangement, so several dots, or a dot alone,
  // are sorted out here. "1." and ".5" are valid.
  if (digits.empty() || digits.find('.') != digits.rfind('.') || digits == ".") return 0;
  return std::strtod(std::string(digits).c_str(), nullptr);
}

// The part in whole nanoseconds, cut towards zero, held inside the range of a duration.
std::int64_t PartNanoseconds(std::string_view digits, double unit) {
  double ns = PartValue(digits) * unit;
  // Checked before the cast, because converting a double outside the 64-bit range is undefined.
  // The negated comparison would catch a NaN as well as infinity. "1.5h" gives 1.5 * 3600e9 =
  // 5.4e12 and passes.
  if (!(ns < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(ns);
}

}  // namespace

Timestamp ParseRFC3339Time(const std::string& timeStr) {
  for (const Layout& layout : kLayouts) {
    if (std::optional<Fields> fields = Read(timeStr, layout)) return ToTime(*fields);
  }
  return Timestamp{};
}

Timestamp ParseHumanizedTime(const std::string& timeStr, const Timestamp& now) {
  // Compiled once, on the first call. Every group is optional but their order is fixed: "1h1d"
  // does not match, while an empty text does and gives `now` itself.
  static const RE2 kSpan(R"(([\d.]+d)?([\d.]+h)?([\d.]+m)?([\d.]+s)?)");
  std::array<std::string, 4> parts;
  if (!RE2::FullMatch(timeStr, kSpan, &parts[0], &parts[1], &parts[2], &parts[3])) return Timestamp{};
  constexpr std::array<double, 4> kUnits = {86400e9, 3600e9, 60e9, 1e9};
  // Each part may reach the 64-bit maximum by itself, so the sum is kept in 128 bits and limited
  // afterwards.
  __int128 span = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view digits(parts[i]);
    // Drops the unit letter; a part that was not written is empty and counts as 0.
    if (!digits.empty()) digits.remove_suffix(1);
    span += PartNanoseconds(digits, kUnits[i]);
  }
  if (span > std::numeric_limits<std::int64_t>::max()) span = std::numeric_limits<std::int64_t>::max();
  return AddNanoseconds(now, -static_cast<std::int64_t>(span));
}

}  // namespace utils
