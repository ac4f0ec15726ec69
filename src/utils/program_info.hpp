#pragma once
// What the program knows of itself from the system it runs on: where its file lies, and the
// system's name as `vandrel info` shows it. From /proc on Linux (program_info_posix.cpp), from
// the module's own file name on Windows (program_info_win.cpp).

#include <string>

namespace utils {

// The running program's file; empty when the system does not tell.
std::string ExecutablePath();

// "linux" or "windows".
const char* SystemName();

}  // namespace utils
