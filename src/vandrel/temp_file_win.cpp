#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/system_error.hpp"
#include "base/wide_text.hpp"
#include "vandrel/temp_file.hpp"

namespace vandrel {

// The folder is the user's own, so the file GetTempFileName creates under a fresh name stays the
// one opened next.
Result<TempFile> CreateTempFile(const std::string& prefix) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return {{}, SystemError("cannot find the folder for temporary files")};
  wchar_t name[MAX_PATH];
  if (GetTempFileNameW(folder, WideFromUtf8(prefix).c_str(), 0, name) == 0) {
    return {{}, SystemError("open " + Utf8FromWide(folder) + prefix)};
  }
  const std::string path = Utf8FromWide(name);
  std::shared_ptr<std::FILE> file(_wfopen(name, L"w+b"), [](std::FILE* f) {
    if (f) std::fclose(f);
  });
  if (!file) return {{}, NewError("open " + path + ": " + std::strerror(errno))};
  return {TempFile{path, file}, {}};
}

}  // namespace vandrel
