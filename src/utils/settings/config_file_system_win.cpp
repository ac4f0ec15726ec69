#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "base/path_text.hpp"
#include "base/private_file.hpp"
#include "utils/settings/config_file.hpp"
#include "utils/settings/config_file_system.hpp"

namespace utils {

namespace {

using vandrel::CreatePrivateFile;
using vandrel::PathFromUtf8;
using vandrel::Utf8FromPath;

// ERROR_DIRECTORY_NOT_SUPPORTED, "An operation is not supported on a directory.", which MinGW-w64's
// headers lack.
constexpr int kDirectoryNotSupported = 336;

// The last error of the calling thread as a SystemFailure's code.
int lastError() { return static_cast<int>(GetLastError()); }

// Others may read, write, rename or delete the file while it is open here: a save of another
// process replaces it under a reader, as on POSIX systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// How long a save tries to replace a file that readers hold open, and at what pace: a read of
// the file takes a moment, and a reader's hold that outlasts this is an error like any other.
constexpr std::chrono::milliseconds kReplaceWait{2000};
constexpr std::chrono::milliseconds kReplaceRetry{10};

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Opens `path` for `access`, a folder as well as a file (FILE_FLAG_BACKUP_SEMANTICS), following a
// link at `path`; a null handle when that fails, with the reason in GetLastError.
Handle openFollowed(const std::string& path, DWORD access) {
  HANDLE handle = CreateFileW(PathFromUtf8(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

vandrel::Error readAll(HANDLE file, const std::string& path, std::size_t limit, std::string& out) {
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (ReadFile(file, buffer, sizeof buffer, &n, nullptr) == 0) return SystemError("read", path, lastError());
    if (n == 0) return {};
    // Checked as it is read: the file may grow after its size was looked at.
    if (n > limit - out.size()) return FileTooLarge(path);
    out.append(buffer, n);
  }
}

vandrel::Error writeAll(HANDLE file, const std::string& path, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 30));
    DWORD n = 0;
    if (WriteFile(file, content.data() + done, chunk, &n, nullptr) == 0) return SystemError("write", path, lastError());
    done += n;
  }
  return {};
}

// The path that GetFinalPathNameByHandleW gives, without its "\\?\" prefix, so that names can be
// joined to it as to any other.
std::string withoutLocalPrefix(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return Utf8FromPath(L"\\\\" + path.substr(8));
  if (path.rfind(L"\\\\?\\", 0) == 0) return Utf8FromPath(path.substr(4));
  return Utf8FromPath(path);
}

std::chrono::system_clock::time_point timeOf(const FILETIME& time) {
  // FILETIME counts 100 ns from 1601, the system clock seconds from 1970.
  constexpr std::uint64_t kFrom1601To1970 = 116444736000000000ULL;
  const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  const auto since1970 = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(
      static_cast<std::int64_t>(ticks - kFrom1601To1970));
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since1970));
}

}  // namespace

vandrel::Error ReadRegularFile(const std::string& path, std::size_t limit, std::string& out) {
  Handle file = openFollowed(path, GENERIC_READ);
  if (!file) return SystemError("open", path, lastError());
  out.clear();
  // A pipe, the console or NUL is no file to read whole.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return vandrel::NewError("read " + path + ": not a regular file");
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.get(), &info) == 0) return SystemError("stat", path, lastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return SystemError("read", path, kDirectoryNotSupported);
  }
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > limit) return FileTooLarge(path);
  return readAll(file.get(), path, limit, out);
}

vandrel::Result<bool> AnythingAt(const std::string& path) {
  if (GetFileAttributesW(PathFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES) return {true, {}};
  const DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return {false, {}};
  return {false, SystemError("stat", path, static_cast<int>(err))};
}

// A link's own name is kept, so the file it leads to is written beside its target. A link whose
// target is not there cannot be followed without reading the reparse data itself; it is an error
// rather than a file written in place of the link.
std::pair<std::string, vandrel::Error> SaveTarget(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(PathFromUtf8(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return {path, {}};
  Handle file = openFollowed(path, 0);
  if (!file) return {path, SystemError("resolve", path, lastError())};
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {path, SystemError("resolve", path, lastError())};
    if (length < final.size()) {
      final.resize(length);
      return {withoutLocalPrefix(final), {}};
    }
    final.resize(length);  // the size it needs, its terminating zero included
  }
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileExW(PathFromUtf8(folder + "\\" + prefix + "*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = Utf8FromPath(entry.cFileName);
    if (!IsTemporaryOf(name, prefix)) continue;
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    if (IsStaleTemporary(timeOf(entry.ftLastWriteTime))) RemoveFile(folder + "\\" + name);
  } while (FindNextFileW(search, &entry) != 0);
  FindClose(search);
}

vandrel::Error WritePrivateTemporary(const std::string& folder, const std::string& prefix,
                                     const std::string& content, std::string& temp) {
  std::string name;
  HANDLE created = CreatePrivateFile(folder + "\\" + prefix, GENERIC_WRITE, 0, name);
  if (created == INVALID_HANDLE_VALUE) return SystemError("create temporary file in", folder, lastError());
  Handle file(created);

  vandrel::Error err = writeAll(file.get(), name, content);
  if (!err && FlushFileBuffers(file.get()) == 0) err = SystemError("sync", name, lastError());
  if (CloseHandle(file.release()) == 0 && !err) err = SystemError("close", name, lastError());
  if (err) {
    RemoveFile(name);
    return err;
  }
  temp = std::move(name);
  return {};
}

vandrel::Error MoveIntoPlace(const std::string& from, const std::string& to, bool replace) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails where a file is already.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  const std::filesystem::path source = PathFromUtf8(from);
  const std::filesystem::path target = PathFromUtf8(to);
  const auto deadline = std::chrono::steady_clock::now() + kReplaceWait;
  for (;;) {
    if (MoveFileExW(source.c_str(), target.c_str(), flags) != 0) return {};
    const DWORD err = GetLastError();
    // Windows replaces no file that is open, even one shared for deletion, and says only that
    // access is denied: another process reading the file holds it for a moment.
    const bool busy = replace && (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION);
    if (!busy || std::chrono::steady_clock::now() >= deadline) {
      return SystemError(replace ? "rename" : "create", to, static_cast<int>(err));
    }
    std::this_thread::sleep_for(kReplaceRetry);
  }
}

void RemoveFile(const std::string& path) { DeleteFileW(PathFromUtf8(path).c_str()); }

}  // namespace utils
