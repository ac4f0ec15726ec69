#pragma once
// New files that only the user running the program may open, for the Windows sides of the platform
// seams (private_file_win.cpp): the owner-only files that mkstemp makes on POSIX systems.

#include <windows.h>

#include <string>

namespace vandrel {

// Creates a file named `prefix` followed by six random characters, as mkstemp names them, with an
// access list that lets the user alone open it (the mode 0600 of POSIX systems). CREATE_NEW never
// opens a file that was there: while the name is taken another one is tried, as often as mkstemp
// tries. The handle, open for `access` and shared for `share`, and its name in `path`; on failure
// INVALID_HANDLE_VALUE with the reason in GetLastError.
HANDLE CreatePrivateFile(const std::string& prefix, DWORD access, DWORD share, std::string& path);

}  // namespace vandrel
