/*
 * Turns errno, or a code handed in, into the text strerror has for it.
 */
#include <cerrno>
#include <cstring>

#include "base/system_error.hpp"

namespace vandrel {

Error SystemError(const std::string& what) { return NewError(what + ": " + SystemReason(errno)); }

std::string SystemReason(int code) { return std::strerror(code); }

}  // namespace vandrel
