#include "utils/formats/local_time.hpp"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "base/wide_text.hpp"

namespace utils {

namespace {

// Calendar fields read as UTC, for any year: the library's _mkgmtime, like its local time, covers
// 1970 to 3000 only, and the zero time is in year 1.
std::time_t UtcSeconds(const std::tm& fields) {
  using namespace std::chrono;
  int month = fields.tm_mon;
  int year = fields.tm_year + 1900 + month / 12;
  month %= 12;
  if (month < 0) {
    month += 12;
    --year;
  }
  const sys_days day = sys_days(std::chrono::year(year) / (month + 1) / 1) + days(fields.tm_mday - 1);
  return static_cast<std::time_t>(day.time_since_epoch().count()) * 86400 + fields.tm_hour * 3600 +
         fields.tm_min * 60 + fields.tm_sec;
}

// The zone's offset at a moment: its local fields read back as UTC, less the moment.
long OffsetAt(std::time_t seconds, const std::tm& local) { return static_cast<long>(UtcSeconds(local) - seconds); }

// Whether `tz` is a zone the C library reads right: "tzn[+|-]hh[:mm[:ss]][dzn]", whose standard
// name is three letters and whose offset has its hours, or "UTC" and "GMT" alone, whose offset is
// none. The library reads anything else too, as a name of three characters and the number after
// them: "Europe/Berlin", a name of the zone database, would be "Eur" at UTC with United States
// summer time.
bool LibraryReadsZone(std::string_view tz) {
  if (tz == "UTC" || tz == "GMT") return true;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (tz.size() < 4 || !letter(tz[0]) || !letter(tz[1]) || !letter(tz[2])) return false;
  std::size_t at = 3;
  if (tz[at] == '+' || tz[at] == '-') ++at;
  return at < tz.size() && tz[at] >= '0' && tz[at] <= '9';
}

// The C library reads TZ (or the system's zone) into its globals once. A TZ it would misread is
// taken out of the environment first, so that the system's zone applies, as it does without one.
void ReadZone() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const char* tz = std::getenv("TZ"); tz != nullptr && !LibraryReadsZone(tz)) _putenv_s("TZ", "");
    _tzset();
  });
}

struct ZoneNames {
  std::string standard;
  std::string daylight;
};

// The names of the zone the C library uses, from where it reads them: a TZ of the form
// "tzn[+|-]hh[:mm[:ss]][dzn]" as written (the library keeps three letters of each, and Wine's two),
// else the system's zone, in UTF-8 (the library has them in the legacy code page).
ZoneNames Names() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
    std::string_view rest = tz;
    const auto take = [&rest](auto keep) {
      std::size_t n = 0;
      while (n < rest.size() && keep(static_cast<unsigned char>(rest[n]))) ++n;
      std::string part(rest.substr(0, n));
      rest.remove_prefix(n);
      return part;
    };
    const auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    ZoneNames names;
    names.standard = take(letter);
    (void)take([](unsigned char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ':'; });  // the offset
    names.daylight = take(letter);
    return names;
  }
  TIME_ZONE_INFORMATION zone{};
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return {};
  return {vandrel::Utf8FromWide(zone.StandardName), vandrel::Utf8FromWide(zone.DaylightName)};
}

// The library's local time covers 1970 to 3000 only. A moment outside them (the zero time, which
// stands for an absent time, is in year 1) shows in the zone's standard time, as the POSIX side
// shows a moment before the zone's first rule.
LocalFields StandardTime(std::time_t seconds) {
  using namespace std::chrono;
  LocalFields local;
  local.offset = -_timezone;
  local.zone = Names().standard;
  const sys_seconds moment{std::chrono::seconds(seconds + local.offset)};
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> time{moment - day};
  std::tm& f = local.fields;
  f.tm_year = static_cast<int>(date.year()) - 1900;
  f.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  f.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  f.tm_hour = static_cast<int>(time.hours().count());
  f.tm_min = static_cast<int>(time.minutes().count());
  f.tm_sec = static_cast<int>(time.seconds().count());
  f.tm_wday = static_cast<int>(weekday(day).c_encoding());
  f.tm_yday = static_cast<int>((day - sys_days(date.year() / January / 1)).count());
  return local;
}

}  // namespace

LocalFields ToLocalFields(std::time_t seconds) {
  ReadZone();
  LocalFields local;
  if (localtime_s(&local.fields, &seconds) != 0) return StandardTime(seconds);
  local.offset = OffsetAt(seconds, local.fields);
  const ZoneNames names = Names();
  local.zone = local.fields.tm_isdst > 0 ? names.daylight : names.standard;
  return local;
}

std::time_t FromUtcFields(std::tm fields) { return UtcSeconds(fields); }

std::time_t FromLocalFields(std::tm fields, long& offset) {
  ReadZone();
  const std::time_t seconds = mktime(&fields);
  offset = seconds == -1 ? 0 : OffsetAt(seconds, fields);
  return seconds;
}

}  // namespace utils
