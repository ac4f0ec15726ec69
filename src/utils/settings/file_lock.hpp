#pragma once
// An exclusive advisory lock (flock) on a lock file, shared by every process of this program that
// uses the same path. The lock file stays in place: removing it would let two processes lock two
// different files under one name.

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
  int errnum = 0;  // the system's error number of a failed open or lock; 0 when the wait ran out
};

// Creates `path` (mode 0600) when needed and locks it, waiting at most `wait` for another holder.
FileLockResult LockFile(const std::string& path, std::chrono::milliseconds wait);

}  // namespace utils
