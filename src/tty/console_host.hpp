#pragma once
// What the program can learn about the console it was started from. The questions come from a
// desktop console host that can tell its command interpreters apart and can start a console
// program from its file manager; this build's platform has neither, so the answers are fixed.

#include <string>

namespace tty {

// The command interpreter the program runs under: "cmd", "powershell" or "unknown". Here no probe
// process is started, so it is always "unknown".
std::string DetermineShell();

// Whether the program was started from the desktop's file manager rather than from a console,
// where a console program's output would vanish with its window. Never the case here.
bool StartedFromDesktop();

}  // namespace tty
