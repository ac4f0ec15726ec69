#pragma once
// Points in time as the tables show them and as users type them. All formatting uses the local
// zone, which follows TZ. The zero time stands for an absent time: the parsers give it for text
// they cannot read.

#include <cstdint>
#include <string>

#include "vandrel/timestamp.hpp"

namespace utils {

// The system clock's current time, in the local zone.
vandrel::Timestamp Now();

// `time` moved by `nanoseconds` (negative: earlier), in the local zone.
vandrel::Timestamp AddNanoseconds(const vandrel::Timestamp& time, std::int64_t nanoseconds);

// The layouts of FormatTimeStamp, for FormatTimeStampP:
// "Tue Nov 10 14:03:22 2026 (CET)" and "14:03:22 (CET)".
inline constexpr const char* kLongLayout = "%a %b %d %H:%M:%S %Y (%Z)";
inline constexpr const char* kShortLayout = "%H:%M:%S (%Z)";

// A relative phrase up to 12 hours ago and for every future time; the short layout up to a day
// ago; the long layout beyond.
std::string FormatTimeStamp(const vandrel::Timestamp& timestamp, const vandrel::Timestamp& now = Now());

// A relative phrase up to 12 hours ago and for every future time; otherwise `timestamp` in the
// local zone formatted by `pattern`, whose directives are %a (weekday), %b (month), %d (day,
// two digits), %-d (day), %H, %M, %S, %Y (four digits), %Z (zone abbreviation) and %%.
std::string FormatTimeStampP(const vandrel::Timestamp& timestamp, const std::string& pattern,
                             const vandrel::Timestamp& now = Now());

// "now", "5 seconds ago", "1 minute from now", ... "a long while ago".
std::string RelativePhrase(const vandrel::Timestamp& timestamp, const vandrel::Timestamp& now);

// `now` minus a span written as optional parts "<n>d", "<n>h", "<n>m", "<n>s" in this order,
// numbers with decimals allowed ("1d12h", "1.5h"); the zero time when the text has another form.
vandrel::Timestamp ParseHumanizedTime(const std::string& timeStr, const vandrel::Timestamp& now = Now());

// A date, or a date and a time with an optional fraction and zone, in one of the accepted
// layouts; without a zone the time is local, with a trailing "Z" it is UTC. The zero time when
// no layout reads the whole text.
vandrel::Timestamp ParseRFC3339Time(const std::string& timeStr);

}  // namespace utils
