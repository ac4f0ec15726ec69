/*
 * Creates the file with mkstemp and wraps it in a stream that closes when its last shared owner
 * goes.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vandrel/temp_file.hpp"

namespace vandrel {

Result<TempFile> CreateTempFile(const std::string& prefix) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/" + prefix + "XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return {{}, NewError("open " + pattern + ": " + std::strerror(errno))};
  std::shared_ptr<std::FILE> file(fdopen(fd, "w+b"), [](std::FILE* f) {
    if (f) std::fclose(f);
  });
  if (!file) {
    // The error is built before the close, which may change errno; without a stream the descriptor
    // is still ours to close.
    Error err = NewError("open " + pattern + ": " + std::strerror(errno));
    ::close(fd);
    return {{}, err};
  }
  return {TempFile{pattern, file}, {}};
}

}  // namespace vandrel
