#include <windows.h>

#include <filesystem>
#include <system_error>

#include "base/system_error.hpp"
#include "base/wide_text.hpp"
#include "middleware/private_folder.hpp"

namespace middleware {

vandrel::Error MakePrivateFolder(const std::string& folder) {
  const std::wstring wide = vandrel::WideFromUtf8(folder);
  if (CreateDirectoryW(wide.c_str(), nullptr) != 0) return {};
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(wide), ec)) return {};
    SetLastError(ERROR_ALREADY_EXISTS);
  }
  return vandrel::SystemError("mkdir " + folder);
}

}  // namespace middleware
