/*
 * Changes the folder's mode first and, for root, its immutable attribute after that; the
 * destructor undoes them in reverse.
 */
#include "read_only_dir.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

namespace {

bool SetImmutable(const std::string& path, bool on) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // The current flags are read first so that changing one bit keeps the folder's other attributes.
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

ReadOnlyDir::ReadOnlyDir(std::string path) : path_(std::move(path)) {
  ok_ = ::chmod(path_.c_str(), 0500) == 0;
  if (ok_ && ::geteuid() == 0) ok_ = SetImmutable(path_, true);
}

ReadOnlyDir::~ReadOnlyDir() {
  // The attribute must go first, because an immutable folder refuses a mode change.
  if (::geteuid() == 0) SetImmutable(path_, false);
  ::chmod(path_.c_str(), 0700);
}

}  // namespace support
