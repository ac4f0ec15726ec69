#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/path_text.hpp"
#include "middleware/private_folder.hpp"
#include "utils/settings/config_file.hpp"

namespace middleware {

vandrel::Error MakePrivateFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0) {
    // mkdir leaves out what the umask removes; the folder is meant to be exactly 0700.
    ::chmod(folder.c_str(), 0700);
    return {};
  }
  int err = errno;
  std::error_code ec;
  if (err == EEXIST && std::filesystem::is_directory(vandrel::PathFromUtf8(folder), ec)) return {};
  return utils::SystemError("mkdir", folder, err);
}

}  // namespace middleware
