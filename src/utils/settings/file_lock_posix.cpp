#include "utils/settings/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "utils/settings/config_file.hpp"

namespace utils {

namespace {
// flock cannot wait with a limit, so a waiter tries again at this pace.
constexpr std::chrono::milliseconds kRetry{20};
}  // namespace

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLockResult LockFile(const std::string& path, std::chrono::milliseconds wait) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // A lock file this user may only read still locks: flock ignores the access mode. When that
    // fails too, why the file could not be made or written (a read-only folder, no inodes left)
    // says more than that it is not there to be read.
    int err = errno;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {{}, SystemError("open", path, err)};
  }
  FileLock lock(fd);
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {std::move(lock), {}};
    if (errno == EINTR) continue;
    if (int err = errno; err != EWOULDBLOCK) return {{}, SystemError("lock", path, err)};
    if (std::chrono::steady_clock::now() >= deadline) {
      return {{}, vandrel::NewError("lock " + path + ": still held by another process after " +
                                    std::to_string(wait.count() / 1000) + "s")};
    }
    std::this_thread::sleep_for(kRetry);
  }
}

}  // namespace utils
