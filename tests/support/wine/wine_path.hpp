#pragma once
// A Linux path as a Windows program under Wine names it: Wine shows the Linux root as drive Z:,
// and Windows joins names with "\".

#include <algorithm>
#include <string>

namespace support {

inline std::string WinePath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

}  // namespace support
