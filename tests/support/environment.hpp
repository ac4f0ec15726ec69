#pragma once
// The process's environment changed for a test: the C library's calls differ by system
// (environment_posix.cpp, environment_win.cpp).

#include <string>

namespace support {

// On Windows an empty value removes the variable, as the system's C library has it.
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);

}  // namespace support
