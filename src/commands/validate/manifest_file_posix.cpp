/*
 * Reads a file in blocks of up to 64 KiB until end of file, an error or the size limit, and closes
 * the descriptor on each path after a successful open.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/system_error.hpp"
#include "commands/validate/manifest_file.hpp"

namespace commands::validate {

vandrel::Result<std::string> ReadManifestFile(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {"", vandrel::SystemError("open " + path)};
  vandrel::Result<std::string> read;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt read before any data arrives; the same read is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read.err = vandrel::SystemError("read " + path);
    if (n <= 0) break;
    read.value.append(buffer, static_cast<size_t>(n));
    // The check follows the append: exactly `limit` bytes pass, and one more is refused.
    if (read.value.size() > limit) {
      read.err = vandrel::NewError(path + " is larger than " + std::to_string(limit) + " bytes");
      break;
    }
  }
  ::close(fd);
  return read;
}

}  // namespace commands::validate
