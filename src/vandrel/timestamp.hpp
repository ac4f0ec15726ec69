#pragma once
// A point in time as the platform writes it: RFC 3339 text with up to nine fraction digits, read
// and written in its own UTC offset. Seconds and nanoseconds are kept apart because 64-bit
// nanoseconds cannot reach the zero time (the first instant of year 1), which records must hold.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/result.hpp"

namespace vandrel {

class Timestamp {
 public:
  // The zero time, 0001-01-01T00:00:00Z.
  Timestamp() = default;
  // `unix_seconds` counts from 1970-01-01T00:00:00Z; `offset_seconds` is the offset it is shown in.
  static Timestamp FromUnix(std::int64_t unix_seconds, std::int32_t nanos = 0, std::int32_t offset_seconds = 0);
  // Reads YYYY-MM-DDTHH:MM:SS[.fraction](Z|+hh:mm|-hh:mm), "t" and "z" also in lower case;
  // digits past the ninth are dropped, and a leap second (:60) is the last instant of its minute.
  static Result<Timestamp> Parse(std::string_view text);

  // RFC 3339 with the fraction's trailing zeros dropped and "Z" for a zero offset; fails for a
  // year outside 0 to 9999 in the timestamp's own offset.
  Result<std::string> Format() const;

  std::int64_t UnixSeconds() const { return seconds_; }
  std::int32_t Nanos() const { return nanos_; }
  std::int32_t OffsetSeconds() const { return offset_; }
  bool IsZero() const { return seconds_ == kZeroSeconds && nanos_ == 0; }

  friend bool operator==(const Timestamp&, const Timestamp&) = default;

 private:
  static constexpr std::int64_t kZeroSeconds = -62135596800;  // 0001-01-01T00:00:00Z
  std::int64_t seconds_ = kZeroSeconds;
  std::int32_t nanos_ = 0;
  std::int32_t offset_ = 0;
};

}  // namespace vandrel
