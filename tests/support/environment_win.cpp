#include "environment.hpp"

#include <stdlib.h>
#include <windows.h>

#include "base/wide_text.hpp"

namespace support {

namespace {

// Windows keeps two environments: the C library's copies, which getenv reads, and the process's,
// which GetEnvironmentVariable (and so curl) reads and child processes inherit. Each is changed by
// its own call, so that both agree whatever the C library passes on. Null removes the variable
// from both.
void Change(const std::string& name, const wchar_t* value) {
  const std::wstring wideName = vandrel::WideFromUtf8(name);
  _wputenv_s(wideName.c_str(), value ? value : L"");
  SetEnvironmentVariableW(wideName.c_str(), value);
}

}  // namespace

void SetEnv(const std::string& name, const std::string& value) {
  if (value.empty()) return Change(name, nullptr);
  const std::wstring wideValue = vandrel::WideFromUtf8(value);
  Change(name, wideValue.c_str());
}

void UnsetEnv(const std::string& name) { Change(name, nullptr); }

const bool kEnvironmentNamesHaveCase = false;

}  // namespace support
