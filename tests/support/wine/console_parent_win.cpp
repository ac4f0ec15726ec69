// Runs the command line that follows its own name on this console and ends with its status, as a
// command interpreter does for a program a user types. Wine gives a program started from a Linux
// pseudo-terminal a console of its own, which on Windows only the desktop's file manager does; the
// tests start the program through this parent (vandrel_under_wine.cpp), so that it shares its
// console with another process as it does with cmd.exe.
//
// The program must not outlive the parent (job_child_win.hpp). A Ctrl-C reaches every process of
// the console (Wine delivers it as a SIGINT to each): like a command interpreter, the parent
// leaves it to the program and waits for the program's end.
//
// With CONSOLE_PARENT_REPORT naming a file, the parent writes there what the console's code pages
// and modes were before the program and after it, a line each, as the shell that goes on after
// the program finds them.

#include <windows.h>

#include <cstdio>
#include <string>

#include "job_child_win.hpp"

namespace {

constexpr char kName[] = "console-parent";
constexpr wchar_t kReportVariable[] = L"CONSOLE_PARENT_REPORT";

BOOL WINAPI OnConsoleEvent(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE; }

DWORD ModeOf(const wchar_t* name) {
  HANDLE console = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE) return mode;
  GetConsoleMode(console, &mode);
  CloseHandle(console);
  return mode;
}

void Report(FILE* report, const char* when) {
  std::fprintf(report, "%s: code pages %u in, %u out; input mode %#lx, screen mode %#lx\n", when, GetConsoleCP(),
               GetConsoleOutputCP(), ModeOf(L"CONIN$"), ModeOf(L"CONOUT$"));
}

}  // namespace

int main() {
  std::wstring command = support::AfterFirstWord(GetCommandLineW());
  if (command.empty()) {
    std::fprintf(stderr, "%s: no command to run\n", kName);
    return 127;
  }
  FILE* report = nullptr;
  wchar_t reportPath[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(kReportVariable, reportPath, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    report = _wfopen(reportPath, L"wb");
    if (report == nullptr) return support::StartFailed(kName, "opening the report");
    // The program's environment is the test's, as it would be the shell's.
    SetEnvironmentVariableW(kReportVariable, nullptr);
    Report(report, "before");
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  const int status = support::RunInJob(kName, command, 0, startup);
  if (report != nullptr) {
    Report(report, "after");
    std::fclose(report);
  }
  return status;
}
