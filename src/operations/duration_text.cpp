/*
 * Writes a duration as text by choosing the unit from its size: below one second a single ns, µs
 * or ms figure, from there on seconds with minutes and hours put in front as needed.
 */
#include "operations/duration_text.hpp"

#include <cstdint>

namespace operations {

namespace {

// `value` / `unit` with the remainder as a decimal fraction, its trailing zeros dropped.
std::string Fraction(std::uint64_t value, std::uint64_t unit) {
  std::string text = std::to_string(value / unit);
  std::uint64_t rest = value % unit;
  if (rest == 0) return text;
  std::string digits;
  for (std::uint64_t scale = unit / 10; scale > 0; scale /= 10) {
    // Leading zeros must be kept: 1050 by 1000 leaves 50, giving the digits "050" and the text
    // "1.05".
    digits += static_cast<char>('0' + rest / scale % 10);
  }
  return text + "." + digits.substr(0, digits.find_last_not_of('0') + 1);
}

}  // namespace

std::string FormatDuration(std::chrono::nanoseconds duration) {
  std::int64_t count = duration.count();
  if (count == 0) return "0s";
  std::string sign = count < 0 ? "-" : "";
  // Negating in unsigned arithmetic also covers the lowest 64-bit value, which has no positive
  // signed counterpart.
  std::uint64_t ns = count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  constexpr std::uint64_t kMicro = 1000, kMilli = 1000000, kSecond = 1000000000;
  if (ns < kMicro) return sign + std::to_string(ns) + "ns";
  if (ns < kMilli) return sign + Fraction(ns, kMicro) + "µs";
  if (ns < kSecond) return sign + Fraction(ns, kMilli) + "ms";
  std::uint64_t minutes = ns / (60 * kSecond);
  std::string text = Fraction(ns % (60 * kSecond), kSecond) + "s";
  if (minutes == 0) return sign + text;
  // For 5400 s, minutes is 90: this yields "30m0s", and the hours make it "1h30m0s".
  text = std::to_string(minutes % 60) + "m" + text;
  if (minutes < 60) return sign + text;
  return sign + std::to_string(minutes / 60) + "h" + text;
}

}  // namespace operations
