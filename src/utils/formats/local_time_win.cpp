#include "utils/formats/local_time.hpp"

#include <mutex>

namespace utils {

namespace {

// The zone's offset at a moment: its local fields read back as UTC, less the moment.
long OffsetAt(std::time_t seconds, std::tm local) { return static_cast<long>(_mkgmtime(&local) - seconds); }

// The C library reads TZ (or the system's zone) into its globals once.
void ReadZone() {
  static std::once_flag once;
  std::call_once(once, [] { _tzset(); });
}

}  // namespace

LocalFields ToLocalFields(std::time_t seconds) {
  ReadZone();
  LocalFields local;
  if (localtime_s(&local.fields, &seconds) != 0) return local;
  local.offset = OffsetAt(seconds, local.fields);
  local.zone = _tzname[local.fields.tm_isdst > 0 ? 1 : 0];
  return local;
}

std::time_t FromUtcFields(std::tm fields) { return _mkgmtime(&fields); }

std::time_t FromLocalFields(std::tm fields, long& offset) {
  ReadZone();
  const std::time_t seconds = mktime(&fields);
  offset = seconds == -1 ? 0 : OffsetAt(seconds, fields);
  return seconds;
}

}  // namespace utils
