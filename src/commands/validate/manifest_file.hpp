#pragma once
// Reads the manifest to validate, with a bound on its size: open and read(2) on POSIX systems
// (manifest_file_posix.cpp), CreateFileW and ReadFile on Windows (manifest_file_win.cpp).

#include <cstddef>
#include <string>

#include "base/result.hpp"

namespace commands::validate {

// The whole file at `path`; a file larger than `limit` bytes is refused once that many are read.
vandrel::Result<std::string> ReadManifestFile(const std::string& path, std::size_t limit);

}  // namespace commands::validate
