/*
 * Asks /proc for the program's path; readlink writes no terminating zero, so its returned length
 * bounds the string.
 */
#include <unistd.h>

#include <climits>

#include "utils/program_info.hpp"

namespace utils {

std::string ExecutablePath() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

const char* SystemName() { return "linux"; }

}  // namespace utils
