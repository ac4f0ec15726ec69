#pragma once
// What an interactive session knows about its console: the handles, the input mode saved before
// raw mode, and the last window size read.

#include <unistd.h>

#include <functional>
#include <string>
#include <utility>

#include "tty/console.hpp"
#include "tty/terminal_size.hpp"
#include "base/error.hpp"
#include "base/result.hpp"

namespace tty {

struct TerminalState {
  TerminalSize Size;
  int StdInFd = STDIN_FILENO;
  int StdOutFd = STDOUT_FILENO;
  SavedMode StateBlob;  // empty unless raw mode was switched on
};

// Reads the window size behind StdOutFd into Size. When the size cannot be read the saved input
// mode is put back first, since the session cannot follow the console any more.
vandrel::Result<bool> UpdateSize(TerminalState& state);

// Reads the console's size anew on each call (UpdateSize on its own copy of `state`) into the
// JSON text of ToJson, for the size task of an exec session.
std::function<vandrel::Error(std::string& json)> SizeReader(TerminalState state);

// Switches StdInFd to raw mode, keeping the old mode in StateBlob. Putting it back when a signal
// ends the process is the session's to arrange (utils::RestoreOnSignals).
vandrel::Error EnableRawMode(TerminalState& state);

// Puts the saved mode back when raw mode was switched on.
vandrel::Error RestoreInputMode(const TerminalState& state);

}  // namespace tty
