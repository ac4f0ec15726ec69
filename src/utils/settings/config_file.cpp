#include "utils/settings/config_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "vandrel/json_reader.hpp"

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
    if (static_cast<size_t>(n) > limit - out.size()) return vandrel::NewError("read " + path + ": the file is too large");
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

// Follows symbolic links at `path` to the file they name, which need not exist yet (a link a
// dotfiles checkout made before the program first ran); other paths are returned as they are.
std::pair<std::string, vandrel::Error> resolveTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {current, {}};
    if (hops == kMaxLinkHops) return {path, SystemError("resolve", path, ELOOP)};
    std::error_code ec;
    std::filesystem::path next = std::filesystem::read_symlink(current, ec);
    if (ec) return {path, SystemError("resolve", path, ec.value())};
    current = next.is_absolute() ? next.string() : (std::filesystem::path(current).parent_path() / next).string();
  }
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename is already visible; this only makes it survive a power loss, so a failure is not
  // worth failing the write for.
  ::fsync(fd);
  ::close(fd);
}

// A save killed between creating its temporary file and renaming it leaves the file behind; one
// that old belongs to no save still running.
constexpr std::chrono::minutes kStaleTemporaryAge(10);

void removeStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const auto now = std::chrono::system_clock::now();
  while (const struct dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    if (now - modified > kStaleTemporaryAge) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace

std::string SystemFailure::Cause() const { return std::error_code(errnum_, std::generic_category()).message(); }

vandrel::Error SystemError(const std::string& operation, const std::string& path, int errnum) {
  return vandrel::MakeError<SystemFailure>(operation, path, errnum);
}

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
    err = vandrel::NewError("read " + path + ": the file is too large");
  } else {
    err = readAll(fd, path, limit, out);
  }
  ::close(fd);
  return err;
}

ConfigFileRead ReadConfigFile(const std::string& path) {
  ConfigFileRead result;
  struct stat st {};
  // Followed: a link whose target is not there yet is a missing file, to be created as one.
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.state = ConfigFileState::Unreadable;
    result.err = SystemError("stat", path, errno);
    return result;
  }
  result.state = ConfigFileState::Unreadable;
  std::string text;
  if ((result.err = ReadRegularFile(path, std::numeric_limits<std::size_t>::max(), text))) return result;

  // The bounded reader: a hostile file nested without end is refused in time linear in its size,
  // where the walks over the values would exhaust the stack.
  vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(text);
  if (parsed.err) {
    result.err = vandrel::WrapPrefix("parse " + path, parsed.err);
    return result;
  }
  result.values = std::move(parsed.value);
  if (!result.values.is_object()) {
    result.err = vandrel::NewError("parse " + path + ": the content is not a JSON object");
    result.values = nlohmann::json::object();
    return result;
  }
  result.state = ConfigFileState::Loaded;
  return result;
}

vandrel::Error WriteFileAtomic(const std::string& path, const std::string& content, bool replace) {
  auto [target, resolveErr] = resolveTarget(path);
  if (resolveErr) return resolveErr;

  std::filesystem::path targetPath(target);
  std::string folder = targetPath.parent_path().string();
  if (folder.empty()) folder = ".";
  const std::string prefix = "." + targetPath.filename().string() + ".tmp-";
  removeStaleTemporaries(folder, prefix);
  std::string temp = folder + "/" + prefix + "XXXXXX";

  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return SystemError("create temporary file in", folder, errno);

  vandrel::Error err;
  if (::fchmod(fd, 0600) != 0) err = SystemError("chmod", temp, errno);
  if (!err) err = writeAll(fd, temp, content);
  if (!err && ::fsync(fd) != 0) err = SystemError("sync", temp, errno);
  if (::close(fd) != 0 && !err) err = SystemError("close", temp, errno);
  if (!err) {
    if (replace) {
      if (::rename(temp.c_str(), target.c_str()) != 0) err = SystemError("rename", target, errno);
    } else if (::link(temp.c_str(), target.c_str()) != 0) {
      err = SystemError("create", target, errno);
    }
  }
  // After a rename the temporary name is gone already; after a link or a failure it must go.
  if (err || !replace) ::unlink(temp.c_str());
  if (err) return err;
  syncFolder(folder);
  return {};
}

}  // namespace utils
