#pragma once

namespace utils {

// Ends the process with `status` after flushing standard output and error; safe from any
// thread. Nothing more is printed once it is called, and no destructor runs, so threads still
// working never meet torn-down globals.
[[noreturn]] void Exit(int status);

}  // namespace utils
