#pragma once
// Temporary files for answer bodies, in the user's folder for them: TMPDIR (else /tmp) on POSIX
// systems (temp_file_posix.cpp), the folder GetTempPath names on Windows (temp_file_win.cpp).

#include <string>

#include "base/result.hpp"
#include "vandrel/body.hpp"

namespace vandrel {

// A new, empty file whose name starts with `prefix` and no other file has, open for reading and
// writing.
Result<TempFile> CreateTempFile(const std::string& prefix);

}  // namespace vandrel
