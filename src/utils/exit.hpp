#pragma once

namespace utils {

// Ends the process with `status` after flushing standard output and error (with 1 and a line on
// standard error when standard output failed, see message::FlushAndHold) and putting the console
// back as the program found it (tty::RestoreConsole); safe from any thread. Nothing more is
// printed once it is called, and no destructor runs, so threads still working never meet
// torn-down globals.
[[noreturn]] void Exit(int status);

}  // namespace utils
