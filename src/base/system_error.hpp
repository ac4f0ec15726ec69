#pragma once
// The error of a failed call to the operating system, in the system's own words: errno's text on
// POSIX systems, the text Windows gives for GetLastError there.

#include <string>

#include "base/error.hpp"

namespace vandrel {

// "<what>: <the system's reason>", for the call that failed just before.
Error SystemError(const std::string& what);

// The system's reason for an error code of its own: an errno value on POSIX systems, a
// GetLastError code on Windows.
std::string SystemReason(int code);

}  // namespace vandrel
