/*
 * Words the Win32 code, not errno's ENOENT, through the program's SystemReason.
 */
#include <windows.h>

#include "base/system_error.hpp"
#include "support/missing_file_reason.hpp"

namespace support {

std::string MissingFileReason() { return vandrel::SystemReason(ERROR_FILE_NOT_FOUND); }

}  // namespace support
