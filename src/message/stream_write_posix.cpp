#include <unistd.h>

#include <cerrno>

#include "message/stream_write.hpp"

namespace message {

int WriteStream(std::FILE* file, std::string_view bytes) {
  flockfile(file);
  errno = 0;
  int failure = fflush_unlocked(file) != 0 ? errno : 0;
  int fd = fileno_unlocked(file);
  while (failure == 0 && !bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno != EINTR) failure = errno;
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  funlockfile(file);
  return failure;
}

// A terminal here takes the bytes as they come and holds an unfinished character itself.
bool WritesThroughConsole(std::FILE*) { return false; }

int EndWrites(std::FILE*) { return 0; }

}  // namespace message
