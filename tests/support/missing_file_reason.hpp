#pragma once
// How the system words opening a file that is not there, as the program's errors carry it: errno's
// ENOENT on POSIX systems (missing_file_reason_posix.cpp), ERROR_FILE_NOT_FOUND on Windows
// (missing_file_reason_win.cpp).

#include <string>

namespace support {

std::string MissingFileReason();

}  // namespace support
