#pragma once
// What the Windows programs that start the program for the tests share: the command line after
// their own words, and the program run in a job, so that it never outlives them: a test that
// kills its process kills the program with it, since the job ends its processes when its last
// handle closes.

#include <windows.h>

#include <cstdio>
#include <string>

namespace support {

// What follows the first word of `line`, as the system splits a command line: a quoted word ends
// at its closing quote, another at the first blank.
inline const wchar_t* AfterFirstWord(const wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

// 127 with a line on standard error, from program `who`, saying what failed.
inline int StartFailed(const char* who, const char* what) {
  std::fprintf(stderr, "%s: %s failed (error %lu)\n", who, what, GetLastError());
  return 127;
}

// Runs `command` with the creation `flags` and `startup` in a job of its own, waits for its end
// and gives its exit status.
inline int RunInJob(const char* who, std::wstring command, DWORD flags, STARTUPINFOW& startup) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return StartFailed(who, "CreateJobObject");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) == 0) {
    return StartFailed(who, "SetInformationJobObject");
  }
  PROCESS_INFORMATION process{};
  // Suspended until it is in the job, so that nothing it starts can escape it.
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags | CREATE_SUSPENDED, nullptr, nullptr,
                     &startup, &process) == 0) {
    return StartFailed(who, "CreateProcess");
  }
  if (AssignProcessToJobObject(job, process.hProcess) == 0) {
    TerminateProcess(process.hProcess, 127);
    return StartFailed(who, "AssignProcessToJobObject");
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  DWORD status = 127;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      GetExitCodeProcess(process.hProcess, &status) == 0) {
    return StartFailed(who, "waiting for the program");
  }
  return static_cast<int>(status);
}

}  // namespace support
