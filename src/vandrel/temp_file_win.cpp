/*
 * Creates the file through CreatePrivateFile and turns its handle first into a descriptor, then
 * into a shared stream. Each step takes over ownership from the one before, so a failure closes
 * only the outermost owner reached.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/path_text.hpp"
#include "base/private_file.hpp"
#include "base/system_error.hpp"
#include "vandrel/temp_file.hpp"

namespace vandrel {

Result<TempFile> CreateTempFile(const std::string& prefix) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // Zero means the call failed; a length above MAX_PATH is the size it would have needed, and then
  // folder holds no usable path.
  if (length == 0 || length > MAX_PATH) return {{}, SystemError("cannot find the folder for temporary files")};
  // The folder's path ends in its separator.
  const std::string pattern = Utf8FromPath(folder) + prefix;
  std::string path;
  // Shared as files are on POSIX systems: whoever is given the name may read, replace or remove it.
  HANDLE handle = CreatePrivateFile(pattern, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, path);
  if (handle == INVALID_HANDLE_VALUE) return {{}, SystemError("open " + pattern + "XXXXXX")};
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    Error err = NewError("open " + path + ": " + std::strerror(errno));
    // No descriptor took the handle over, so it is closed directly.
    CloseHandle(handle);
    return {{}, err};
  }
  std::shared_ptr<std::FILE> file(_fdopen(fd, "w+b"), [](std::FILE* f) {
    if (f) std::fclose(f);
  });
  if (!file) {
    Error err = NewError("open " + path + ": " + std::strerror(errno));
    // The descriptor owns the handle by now: _close releases both, and a CloseHandle as well would
    // close it twice.
    _close(fd);
    return {{}, err};
  }
  return {TempFile{path, file}, {}};
}

}  // namespace vandrel
