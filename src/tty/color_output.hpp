#pragma once

#include <unistd.h>

namespace tty {

// Whether the program may colour its output: `fd` (standard output) is a terminal, TERM is not
// "dumb", NO_COLOR is not defined at all (an empty value counts as defined) and the console
// understands colour codes (UnderstandsColorCodes).
bool AllowsColorOutput(int fd = STDOUT_FILENO);

}  // namespace tty
