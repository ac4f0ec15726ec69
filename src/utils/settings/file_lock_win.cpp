#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <thread>

#include "base/path_text.hpp"
#include "base/system_error.hpp"
#include "utils/settings/file_lock.hpp"

namespace utils {

namespace {
// LockFileEx waits without a limit or not at all, so a waiter tries again at this pace.
constexpr std::chrono::milliseconds kRetry{20};

// The file itself, never the target of a link at `path`; others may open it meanwhile, which
// the lock keeps out of the locked range only.
HANDLE OpenLockFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}
}  // namespace

FileLock::~FileLock() {
  if (fd_ >= 0) _close(fd_);  // closing the handle releases the lock
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) _close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLockResult LockFile(const std::string& path, std::chrono::milliseconds wait) {
  const std::filesystem::path lockPath = vandrel::PathFromUtf8(path);
  HANDLE file = OpenLockFile(lockPath, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) {
    // A lock file this user may only read still locks. When that fails too, why the file could
    // not be made or written says more than that it is not there to be read.
    const DWORD err = GetLastError();
    file = OpenLockFile(lockPath, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
      SetLastError(err);
      return {{}, vandrel::SystemError("open " + path)};
    }
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY);
  if (fd < 0) {
    CloseHandle(file);
    return {{}, vandrel::NewError("open " + path + ": no descriptor left")};
  }
  FileLock lock(fd);
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED whole{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) != 0) {
      return {std::move(lock), {}};
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION) return {{}, vandrel::SystemError("lock " + path)};
    if (std::chrono::steady_clock::now() >= deadline) {
      return {{}, vandrel::NewError("lock " + path + ": still held by another process after " +
                                    std::to_string(wait.count() / 1000) + "s")};
    }
    std::this_thread::sleep_for(kRetry);
  }
}

}  // namespace utils
