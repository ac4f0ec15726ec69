/*
 * Starts the running executable a second time with a test filter and owns the resulting process
 * handle. A failure along the way leaves the handle null, which Wait reports as no status.
 */
#include "self_run_win.hpp"

namespace support {

SelfRun::SelfRun(const std::wstring& filter, const wchar_t* variable, const std::wstring& value) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  // A result equal to the buffer size means the path was cut off.
  if (length == 0 || length >= MAX_PATH) return;
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + filter;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // The child inherits this process's environment, so the variable is set just for the start and
  // removed right after it.
  if (SetEnvironmentVariableW(variable, value.c_str()) == 0) return;
  const BOOL started =
      CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableW(variable, nullptr);
  if (started == 0) return;
  CloseHandle(child.hThread);
  process_ = child.hProcess;
}

SelfRun::~SelfRun() {
  if (process_ == nullptr) return;
  // A zero wait asks whether the child has ended, without blocking.
  if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
  CloseHandle(process_);
}

std::optional<DWORD> SelfRun::Wait(DWORD millis) {
  if (process_ == nullptr) return std::nullopt;
  if (WaitForSingleObject(process_, millis) != WAIT_OBJECT_0) {
    TerminateProcess(process_, 1);
    return std::nullopt;
  }
  DWORD status = 1;
  GetExitCodeProcess(process_, &status);
  return status;
}

}  // namespace support
