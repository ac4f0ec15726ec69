#pragma once
// The console operations the interactive commands rely on. This header is the same for every
// platform; console_posix.cpp fills it in with termios and ioctl, console_win.cpp with the Windows
// console API.

#include <memory>

#include "tty/terminal_size.hpp"
#include "base/error.hpp"
#include "base/result.hpp"

namespace tty {

// A saved input mode, opaque outside the platform file.
struct InputMode;
using SavedMode = std::shared_ptr<const InputMode>;

// Readies the console for the program's output, once at start: on Windows UTF-8 as the console's
// code page for input and output, standard output and standard error written as the program's
// bytes (lines end in "\n" there as elsewhere, never turned into "\r\n"), and escape sequences
// understood on them where they are a console (by the console itself, or translated where it is
// too old). Nothing to do elsewhere.
void PrepareConsole();

// Puts back what the program changed of the console, as it found it: PrepareConsole's code pages
// and output modes, MakeRaw's input mode. They are the whole console's, and the shell and the
// programs after this one would go on with them: every way out of the process calls it
// (utils::Exit and the ends that bypass it). Safe from any thread, and more than once. Nothing to
// do elsewhere.
void RestoreConsole();

// Whether `fd` is a console.
bool IsTerminal(int fd);

// Whether the console understands colour codes. On Windows only a terminal that sets WT_SESSION
// does; on POSIX systems every terminal does.
bool UnderstandsColorCodes();

// Switches the console behind `fd` to raw input: no line editing, no echo, and the interrupt key
// reaches the reader as a byte instead of raising a signal. Output processing is left alone so
// that local message lines still start at the first column. Gives the mode before the switch.
vandrel::Result<SavedMode> MakeRaw(int fd);

// Puts a saved input mode back on `fd`.
vandrel::Error RestoreMode(int fd, const SavedMode& saved);

// The visible size of the console window behind `fd`, in character cells.
vandrel::Result<TerminalSize> WindowSize(int fd);

}  // namespace tty
