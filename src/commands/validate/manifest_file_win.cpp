/*
 * Reads a file in blocks of up to 64 KiB through the Win32 API until end of file, an error or the
 * size limit. The loop's exits all lead to the one CloseHandle.
 */
#include <windows.h>

#include "base/path_text.hpp"
#include "base/system_error.hpp"
#include "commands/validate/manifest_file.hpp"

namespace commands::validate {

vandrel::Result<std::string> ReadManifestFile(const std::string& path, std::size_t limit) {
  // The share flags let the open succeed while another program, such as an editor, has the file
  // open for writing.
  HANDLE file = CreateFileW(vandrel::PathFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {"", vandrel::SystemError("open " + path)};
  vandrel::Result<std::string> read;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
      read.err = vandrel::SystemError("read " + path);
      break;
    }
    // For a file, a successful ReadFile with zero bytes means the end was reached.
    if (n == 0) break;
    read.value.append(buffer, n);
    if (read.value.size() > limit) {
      read.err = vandrel::NewError(path + " is larger than " + std::to_string(limit) + " bytes");
      break;
    }
  }
  CloseHandle(file);
  return read;
}

}  // namespace commands::validate
