#pragma once
// The readings of the Windows console host (console_host_win.cpp), apart from the processes and
// the console they ask, so that they can be followed without either.

#include <windows.h>

#include <string>
#include <string_view>

namespace tty {

// The shell named by the probe's standard output: "unknown" when the probe could not run or
// failed (`succeeded` false), "cmd" when its output holds "CMD", else "powershell".
std::string ShellOfProbe(bool succeeded, std::string_view output);

// Whether the console's process list, as GetConsoleProcessList counts it, says that the program
// was started from the desktop: a console program started from a console shares it with the
// shell, while the desktop's file manager gives it a console of its own, which it alone holds.
// No console at all (0, the call failed) is no desktop start either.
bool AloneOnConsole(DWORD attachedProcesses);

}  // namespace tty
