/*
 * Reads one number from a process's status text; atol skips the blanks after the field's name and
 * stops at the unit.
 */
#include "process_memory.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace bench {

long StatusKiB(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

}  // namespace bench
