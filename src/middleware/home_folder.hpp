#pragma once
// The user's home folder, below which the configuration lives. Each system has its own rule, which
// the user's other programs there follow too: HOME, else the user database, on POSIX systems
// (home_folder_posix.cpp); USERPROFILE, else the profile folder of the process's user, on Windows
// (home_folder_win.cpp), where HOME is a Unix shell's (Git Bash, MSYS2) and not read, so that every
// shell finds the same configuration.

#include <string>
#include <utility>

#include "base/error.hpp"
#include "utils/settings/config_store.hpp"

namespace middleware {

// The home folder, or the error that the system names none.
std::pair<std::string, vandrel::Error> UserHomeDir(const utils::EnvLookup& env);

}  // namespace middleware
