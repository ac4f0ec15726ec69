#include "utils/config_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace utils {

namespace {

// The parser's message starts with its own bracketed category, which tells a user nothing.
std::string parseErrorText(const std::string& what) {
  if (!what.empty() && what.front() == '[') {
    auto end = what.find("] ");
    if (end != std::string::npos) return what.substr(end + 2);
  }
  return what;
}

vandrel::Error readAll(int fd, const std::string& path, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemError("read", path, errno);
    }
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

// Follows a symbolic link at `path` to the file it names; other paths are returned as they are.
std::pair<std::string, vandrel::Error> resolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path, {}};
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {path, SystemError("resolve", path, errno)};
  std::string target(resolved);
  std::free(resolved);
  return {target, {}};
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename is already visible; this only makes it survive a power loss, so a failure is not
  // worth failing the write for.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

vandrel::Error SystemError(const std::string& operation, const std::string& path, int errnum) {
  return vandrel::NewError(operation + " " + path + ": " + std::error_code(errnum, std::generic_category()).message());
}

ConfigFileRead ReadConfigFile(const std::string& path) {
  ConfigFileRead result;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return result;
    result.state = ConfigFileState::Unreadable;
    result.err = SystemError("stat", path, errno);
    return result;
  }
  result.state = ConfigFileState::Unreadable;
  // Non-blocking so that a named pipe in place of the file cannot hang the program.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.err = SystemError("open", path, errno);
    return result;
  }
  std::string text;
  if (::fstat(fd, &st) != 0) {
    result.err = SystemError("stat", path, errno);
  } else if (S_ISDIR(st.st_mode)) {
    result.err = SystemError("read", path, EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    result.err = vandrel::NewError("read " + path + ": not a regular file");
  } else {
    result.err = readAll(fd, path, text);
  }
  ::close(fd);
  if (result.err) return result;

  try {
    result.values = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    result.err = vandrel::NewError("parse " + path + ": " + parseErrorText(e.what()));
    return result;
  }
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
  std::string temp = folder + "/." + targetPath.filename().string() + ".tmp-XXXXXX";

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
