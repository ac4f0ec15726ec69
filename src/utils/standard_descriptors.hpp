#pragma once
// A standard descriptor closed at start would be taken by the next descriptor the program opens
// (a pipe, a socket, the configuration file), which would then be read as input or written with
// output: each one closed is held by the null device instead, before anything else opens one.
// fcntl and /dev/null on POSIX systems (standard_descriptors_posix.cpp), the C library's
// descriptors and NUL on Windows (standard_descriptors_win.cpp).

namespace utils {

void HoldClosedStandardDescriptors();

}  // namespace utils
