#pragma once
// The console as the program found it. The code pages and modes the program sets belong to the
// whole console, whose shell and later programs would go on with them: each change goes through
// here, which keeps what it replaces, and RestoreConsole (console.hpp) puts that back.

#include <windows.h>

namespace tty {

// SetConsoleCP and SetConsoleOutputCP with `codePage`, the code pages found kept on the first call.
void ChangeCodePages(UINT codePage);

// SetConsoleMode of `console` (an input or a screen buffer), the mode it replaces kept first.
bool ChangeConsoleMode(HANDLE console, DWORD mode);

// From now on a Ctrl-C, Ctrl-Break or close of the console that no other control handler takes,
// and for which the system then ends the process, puts the console back first. Called before any
// other handler is added, since the last added runs first.
void RestoreOnUnhandledConsoleEvents();

}  // namespace tty
