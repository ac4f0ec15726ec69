#pragma once
// The arithmetic of the Windows console side (console_win.cpp), apart from the calls that need a
// console, so that it can be followed without one.

#include <windows.h>

#include "tty/terminal_size.hpp"

namespace tty {

// The input mode of raw input made from `mode`: no processed input (Ctrl-C arrives as a byte), no
// line editing, no echo, and no window or mouse events among the keys; insert and quick-edit mode
// with the extended flags that make them count; with `virtualTerminal` the keys the remote side
// reads as escape sequences (arrows, function keys) are sent as such.
DWORD RawInputMode(DWORD mode, bool virtualTerminal);

// The size of the visible window of a console screen, in character cells.
TerminalSize SizeOfWindow(const SMALL_RECT& window);

}  // namespace tty
