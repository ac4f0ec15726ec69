// Runs the command line that follows its own name on this console and ends with its status, as a
// command interpreter does for a program a user types. Wine gives a program started from a Linux
// pseudo-terminal a console of its own, which on Windows only the desktop's file manager does; the
// tests start the program through this parent (vandrel_under_wine.cpp), so that it shares its
// console with another process as it does with cmd.exe.
//
// The program must not outlive the parent: a test that kills the parent's process kills the
// program with it, through a job that ends its processes when its last handle closes. A Ctrl-C
// reaches every process of the console (Wine delivers it as a SIGINT to each): like a command
// interpreter, the parent leaves it to the program and waits for the program's end.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE; }

// The command line after the parent's own name, as the system split it: a quoted name ends at
// its closing quote, another at the first blank.
const wchar_t* AfterOwnName(const wchar_t* line) {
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

int Fail(const char* what) {
  std::fprintf(stderr, "console-parent: %s failed (error %lu)\n", what, GetLastError());
  return 127;
}

}  // namespace

int main() {
  std::wstring command = AfterOwnName(GetCommandLineW());
  if (command.empty()) {
    std::fprintf(stderr, "console-parent: no command to run\n");
    return 127;
  }
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return Fail("CreateJobObject");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) == 0) {
    return Fail("SetInformationJobObject");
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // Suspended until it is in the job, so that nothing it starts can escape it.
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                     &process) == 0) {
    return Fail("CreateProcess");
  }
  if (AssignProcessToJobObject(job, process.hProcess) == 0) {
    TerminateProcess(process.hProcess, 127);
    return Fail("AssignProcessToJobObject");
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  DWORD status = 127;
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      GetExitCodeProcess(process.hProcess, &status) == 0) {
    return Fail("waiting for the program");
  }
  return static_cast<int>(status);
}
