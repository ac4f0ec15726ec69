#pragma once

#include <string>

namespace message {

// The columns of the terminal on standard output, or 0 when it is not a terminal.
int TerminalColumns();

// A band of three lines on a cyan background: an empty band, `text` in bold black with 32
// blanks on each side, and an empty band. A terminal narrower than the band (`columns` > 0)
// gets each line split at its width.
void Header(const std::string& text, int columns = TerminalColumns());

}  // namespace message
