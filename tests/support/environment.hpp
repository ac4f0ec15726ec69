#pragma once
// The process's environment changed for a test: the C library's calls differ by system
// (environment_posix.cpp, environment_win.cpp).

#include <string>

namespace support {

// On Windows an empty value removes the variable, as the system's C library has it.
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);

// Whether "http_proxy" and "HTTP_PROXY" are two variables: they are on POSIX systems; on Windows
// a name is the same variable whatever its case.
extern const bool kEnvironmentNamesHaveCase;

}  // namespace support
