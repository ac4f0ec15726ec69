/*
 * Words ENOENT through SystemReason, the program's own helper for system errors.
 */
#include <cerrno>

#include "base/system_error.hpp"
#include "support/missing_file_reason.hpp"

namespace support {

std::string MissingFileReason() { return vandrel::SystemReason(ENOENT); }

}  // namespace support
