#pragma once
// This test program started again, for a test that needs a second process: with a GoogleTest
// filter naming the tests the second run makes, and one variable set for it alone. It shares the
// first run's console and standard handles, as a program started from a shell shares the shell's.
// Windows only (self_run_win.cpp).

#include <windows.h>

#include <optional>
#include <string>

namespace support {

class SelfRun {
 public:
  SelfRun(const std::wstring& filter, const wchar_t* variable, const std::wstring& value);
  ~SelfRun();
  SelfRun(const SelfRun&) = delete;
  SelfRun& operator=(const SelfRun&) = delete;

  bool Started() const { return process_ != nullptr; }
  HANDLE Process() const { return process_; }
  // Its status once it has ended within `millis`; none when it had not, and it was ended.
  std::optional<DWORD> Wait(DWORD millis);

 private:
  HANDLE process_ = nullptr;
};

}  // namespace support
