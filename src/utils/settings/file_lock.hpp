#pragma once
// An exclusive lock on a lock file, shared by every process of this program that uses the same
// path: flock on POSIX systems (file_lock_posix.cpp), LockFileEx on Windows (file_lock_win.cpp).
// The lock file stays in place: removing it would let two processes lock two different files under
// one name. Neither cares how the file was opened, so a lock file this user may only read (mode
// 0444, or another user's) still serves.

#include <chrono>
#include <string>

#include "base/error.hpp"

namespace utils {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  friend struct FileLockResult LockFile(const std::string& path, std::chrono::milliseconds wait);
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

struct FileLockResult {
  FileLock lock;
  vandrel::Error err;
};

// Creates `path` (mode 0600) when needed and locks it, waiting at most `wait` for another holder;
// a lock file that cannot be opened for writing is opened for reading.
FileLockResult LockFile(const std::string& path, std::chrono::milliseconds wait);

}  // namespace utils
