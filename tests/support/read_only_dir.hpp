#pragma once
// Makes a folder refuse new entries for the life of the object, also for root (who ignores mode
// bits): mode 0500, plus the immutable attribute when running as root. `Ok()` is false where the
// file system cannot do it, and the test should then skip.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace support {

class ReadOnlyDir {
 public:
  explicit ReadOnlyDir(std::string path) : path_(std::move(path)) {
    ok_ = ::chmod(path_.c_str(), 0500) == 0;
    if (ok_ && ::geteuid() == 0) ok_ = immutable(true);
  }
  ~ReadOnlyDir() {
    if (::geteuid() == 0) immutable(false);
    ::chmod(path_.c_str(), 0700);
  }
  ReadOnlyDir(const ReadOnlyDir&) = delete;
  ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

  bool Ok() const { return ok_; }

 private:
  bool immutable(bool on) const {
    int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::string path_;
  bool ok_ = false;
};

}  // namespace support
