#pragma once
// One environment variable set (or removed) for a test's span, and put back as it was at its end.

#include <cstdlib>
#include <optional>
#include <string>

#include "environment.hpp"

namespace support {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      SetEnv(name_, *value);
    } else {
      UnsetEnv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace support
