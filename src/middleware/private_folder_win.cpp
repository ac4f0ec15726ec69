/*
 * Creates the folder with default security and accepts a directory already there.
 */
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "base/path_text.hpp"
#include "base/system_error.hpp"
#include "middleware/private_folder.hpp"

namespace middleware {

vandrel::Error MakePrivateFolder(const std::string& folder) {
  const std::filesystem::path path = vandrel::PathFromUtf8(folder);
  if (CreateDirectoryW(path.c_str(), nullptr) != 0) return {};
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return {};
    // The directory check may have changed the thread's last error, so the code is put back for
    // SystemError.
    SetLastError(ERROR_ALREADY_EXISTS);
  }
  return vandrel::SystemError("mkdir " + folder);
}

}  // namespace middleware
