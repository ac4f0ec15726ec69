/*
 * Holds the spare descriptor as an open /dev/null and works out from /proc/self/fd how many more
 * the process may open.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "stream/listener.hpp"

namespace stream {

void SpareDescriptor::Give() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// A failed open leaves fd_ at -1, so the next Lend tries again.
void SpareDescriptor::Take() {
  if (fd_ < 0) fd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

int FreeDescriptors() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  DIR* open = ::opendir("/proc/self/fd");
  if (open == nullptr) return 0;
  long used = -1;  // the folder's own descriptor is among the entries
  while (dirent* entry = ::readdir(open)) {
    if (entry->d_name[0] != '.') ++used;
  }
  ::closedir(open);
  // The cap comes before the cast, so an unlimited rlimit cannot turn negative. With a limit of
  // 1024 and 3 in use, 1021 remain.
  const long free = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - used;
  return free > 0 ? static_cast<int>(free) : 0;
}

}  // namespace stream
