/*
 * Wraps the C library's conversions: the fields come by value because timegm and mktime rewrite
 * them, and mktime's rewritten tm_gmtoff then gives the offset.
 */
#include "utils/formats/local_time.hpp"

namespace utils {

LocalFields ToLocalFields(std::time_t seconds) {
  LocalFields local;
  localtime_r(&seconds, &local.fields);
  local.offset = local.fields.tm_gmtoff;
  if (local.fields.tm_zone != nullptr) local.zone = local.fields.tm_zone;
  return local;
}

std::time_t FromUtcFields(std::tm fields) { return timegm(&fields); }

std::time_t FromLocalFields(std::tm fields, long& offset) {
  const std::time_t seconds = mktime(&fields);
  offset = fields.tm_gmtoff;
  return seconds;
}

}  // namespace utils
