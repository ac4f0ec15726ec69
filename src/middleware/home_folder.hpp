#pragma once
// Where the system keeps the user's home folder, for a run without HOME: the user database on
// POSIX systems (home_folder_posix.cpp), USERPROFILE on Windows (home_folder_win.cpp).

#include <string>
#include <utility>

#include "base/error.hpp"
#include "utils/settings/config_store.hpp"

namespace middleware {

// The home folder the system names for the user, or the error that it names none.
std::pair<std::string, vandrel::Error> SystemHomeDir(const utils::EnvLookup& env);

}  // namespace middleware
