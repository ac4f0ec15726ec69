#include "environment.hpp"

#include <stdlib.h>

namespace support {

// _putenv_s changes both the C library's copy, which getenv reads, and the system's, which
// child processes and GetEnvironmentVariable see.
void SetEnv(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }

void UnsetEnv(const std::string& name) { _putenv_s(name.c_str(), ""); }

}  // namespace support
