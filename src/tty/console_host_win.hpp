#pragma once
// The readings of the Windows console host (console_host_win.cpp), apart from the processes and
// the console they ask, so that they can be followed without either; and the shell probe's run
// of a cmd.exe named by the caller, for a test's stand-in.

#include <windows.h>

#include <string>
#include <string_view>

namespace tty {

// The shell named by the probe's standard output: "unknown" when the probe could not run or
// failed (`succeeded` false), "cmd" when its output holds "CMD", else "powershell".
std::string ShellOfProbe(bool succeeded, std::string_view output);

// Whether the console's process list, as GetConsoleProcessList counts it, says that the console
// was made for the program: one started from a console shares it with the shell. The desktop's
// file manager gives a console program one of its own, which it alone holds; so do a desktop
// host that starts it without a window, a service and a scheduled task. No console at all (0,
// the call failed) is none of them.
bool AloneOnConsole(DWORD attachedProcesses);

// Whether `parentImage`, the image file of the process that started the program (a name or a
// path, any case), is the desktop's file manager: what tells a start from the desktop apart from
// the other programs that leave it alone on a console of its own.
bool IsFileManager(std::wstring_view parentImage);

// Runs the probe with the cmd.exe at `cmd`, as "cmd /C <probe>", without a window of its own and
// with standard input from NUL, and gives its standard output in `output`; false when cmd cannot
// be run or fails.
bool RunShellProbe(const std::wstring& cmd, std::string& output);

}  // namespace tty
