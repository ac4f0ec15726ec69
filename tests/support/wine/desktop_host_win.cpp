// Starts a console program as a desktop application does: itself a program without a console
// (built for the GUI subsystem), it gives the program a console of its own and this process's
// standard handles (the test's pipes). Its first word says which console:
//   no-window    one without a window (CREATE_NO_WINDOW), as desktop agent hosts start their stdio
//                servers;
//   new-console  one with a window (CREATE_NEW_CONSOLE), as the desktop's file manager does, which
//                a copy of this program named explorer.exe stands for.
// The command line follows; it ends with the program's status, and the program with it
// (job_child_win.hpp).

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "job_child_win.hpp"

namespace {

constexpr char kName[] = "desktop-host";

}  // namespace

int main() {
  const wchar_t* line = support::AfterFirstWord(GetCommandLineW());
  DWORD flags = 0;
  if (std::wcsncmp(line, L"no-window ", 10) == 0) {
    flags = CREATE_NO_WINDOW;
  } else if (std::wcsncmp(line, L"new-console ", 12) == 0) {
    flags = CREATE_NEW_CONSOLE;
  } else {
    std::fprintf(stderr, "%s: no-window or new-console, then the command line\n", kName);
    return 127;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  return support::RunInJob(kName, support::AfterFirstWord(line), flags, startup);
}
