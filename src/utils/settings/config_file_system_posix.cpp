#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "base/path_text.hpp"
#include "utils/settings/config_file.hpp"
#include "utils/settings/config_file_system.hpp"

namespace utils {

namespace {

vandrel::Error readAll(int fd, const std::string& path, std::size_t limit, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("read", path, errno);
    }
    // Checked as it is read: the file may grow after its size was looked at.
    if (static_cast<size_t>(n) > limit - out.size()) return FileTooLarge(path);
    out.append(buffer, static_cast<size_t>(n));
  }
}

vandrel::Error writeAll(int fd, const std::string& path, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("write", path, errno);
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

// As many links in a row as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename is already visible; this only makes it survive a power loss, so a failure is not
  // worth failing the write for.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

vandrel::Error ReadRegularFile(const std::string& path, std::size_t limit, std::string& out) {
  // Non-blocking so that a named pipe in place of the file cannot hang the program.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemError("open", path, errno);
  vandrel::Error err;
  out.clear();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    err = SystemError("stat", path, errno);
  } else if (S_ISDIR(st.st_mode)) {
    err = SystemError("read", path, EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    err = vandrel::NewError("read " + path + ": not a regular file");
  } else if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    err = FileTooLarge(path);
  } else {
    err = readAll(fd, path, limit, out);
  }
  ::close(fd);
  return err;
}

vandrel::Result<bool> AnythingAt(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return {true, {}};
  if (errno == ENOENT || errno == ENOTDIR) return {false, {}};
  return {false, SystemError("stat", path, errno)};
}

// Follows symbolic links at `path` to the file they name, which need not exist yet (a link a
// dotfiles checkout made before the program first ran).
std::pair<std::string, vandrel::Error> SaveTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {current, {}};
    if (hops == kMaxLinkHops) return {path, SystemError("resolve", path, ELOOP)};
    std::error_code ec;
    const std::filesystem::path at = vandrel::PathFromUtf8(current);
    const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) return {path, SystemError("resolve", path, ec.value())};
    current = vandrel::Utf8FromPath(next.is_absolute() ? next : at.parent_path() / next);
  }
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryOf(entry->d_name, prefix)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (IsStaleTemporary(std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec))) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

vandrel::Error WritePrivateTemporary(const std::string& folder, const std::string& prefix,
                                     const std::string& content, std::string& temp) {
  std::string name = folder + "/" + prefix + "XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return SystemError("create temporary file in", folder, errno);

  vandrel::Error err;
  if (::fchmod(fd, 0600) != 0) err = SystemError("chmod", name, errno);
  if (!err) err = writeAll(fd, name, content);
  if (!err && ::fsync(fd) != 0) err = SystemError("sync", name, errno);
  if (::close(fd) != 0 && !err) err = SystemError("close", name, errno);
  if (err) {
    ::unlink(name.c_str());
    return err;
  }
  temp = std::move(name);
  return {};
}

vandrel::Error MoveIntoPlace(const std::string& from, const std::string& to, bool replace) {
  if (replace) {
    if (::rename(from.c_str(), to.c_str()) != 0) return SystemError("rename", to, errno);
  } else {
    // A link fails where a file is already, which a rename would replace.
    if (::link(from.c_str(), to.c_str()) != 0) return SystemError("create", to, errno);
    ::unlink(from.c_str());
  }
  const std::string folder = vandrel::Utf8FromPath(vandrel::PathFromUtf8(to).parent_path());
  syncFolder(folder.empty() ? "." : folder);
  return {};
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace utils
