#include <cerrno>
#include <cstring>

#include "base/system_error.hpp"

namespace vandrel {

Error SystemError(const std::string& what) { return NewError(what + ": " + std::strerror(errno)); }

}  // namespace vandrel
