#include <windows.h>

#include "base/path_text.hpp"
#include "utils/program_info.hpp"

namespace utils {

std::string ExecutablePath() {
  // A path may be longer than MAX_PATH; the buffer grows until the name fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return vandrel::Utf8FromPath(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}

const char* SystemName() { return "windows"; }

}  // namespace utils
