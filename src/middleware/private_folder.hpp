#pragma once
// Makes the folder of the configuration, which holds the tokens and so is the user's alone: mkdir
// with mode 0700 on POSIX systems (private_folder_posix.cpp); on Windows (private_folder_win.cpp)
// CreateDirectoryW, whose folder inherits the access list of the user's profile above it.

#include <string>

#include "base/error.hpp"

namespace middleware {

// Creates `folder`, whose parent exists; a folder already there is fine.
vandrel::Error MakePrivateFolder(const std::string& folder);

}  // namespace middleware
