#pragma once
// Makes a folder refuse new entries for the life of the object, also for root or an administrator,
// who pass the ordinary checks: on Linux mode 0500, plus the immutable attribute when running as
// root (read_only_dir_posix.cpp); on Windows an entry in the folder's access list that denies
// everyone adding or removing entries (read_only_dir_win.cpp). `Ok()` is false where the file
// system cannot do it, and the test should then skip.

#include <memory>
#include <string>

namespace support {

class ReadOnlyDir {
 public:
  explicit ReadOnlyDir(std::string path);
  ~ReadOnlyDir();
  ReadOnlyDir(const ReadOnlyDir&) = delete;
  ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

  bool Ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
  std::shared_ptr<void> saved_;  // what the system needs to put the folder back (Windows)
};

}  // namespace support
