/*
 * Wraps setenv, which here replaces an existing value and keeps an empty one, and unsetenv.
 */
#include "environment.hpp"

#include <cstdlib>

namespace support {

void SetEnv(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

void UnsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }

const bool kEnvironmentNamesHaveCase = true;

}  // namespace support
