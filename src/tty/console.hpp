#pragma once
// The console operations the interactive commands rely on. This header is the same for every
// platform; console_posix.cpp fills it in with termios and ioctl, and a Windows build supplies its
// own file over the console API.

#include <memory>

#include "tty/terminal_size.hpp"
#include "base/error.hpp"
#include "base/result.hpp"

namespace tty {

// A saved input mode, opaque outside the platform file.
struct InputMode;
using SavedMode = std::shared_ptr<const InputMode>;

// Whether `fd` is a console.
bool IsTerminal(int fd);

// Whether the console understands colour codes. On the Windows console only a terminal that sets
// WT_SESSION does; on this platform every terminal does.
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
