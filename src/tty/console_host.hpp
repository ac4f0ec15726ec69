#pragma once
// What the program can learn about the console it was started from: on Windows, which command
// interpreter runs it and whether the desktop's file manager started it (console_host_win.cpp).
// Other systems have neither question, so the answers there are fixed (console_host_posix.cpp).

#include <string>

namespace tty {

// The command interpreter the program runs under: "cmd", "powershell" or "unknown". On Windows a
// probe run by cmd tells; elsewhere no probe process is started, so it is always "unknown".
std::string DetermineShell();

// Whether the program was started from the desktop's file manager rather than from a console,
// where a console program's output would vanish with its window: its parent is explorer.exe and
// its console was made for it. Never the case off Windows.
bool StartedFromDesktop();

}  // namespace tty
