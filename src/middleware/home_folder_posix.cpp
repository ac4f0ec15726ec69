/*
 * Takes HOME from the given lookup when it is not empty, else the folder the user database records
 * for the process's real user id.
 */
#include <pwd.h>
#include <unistd.h>

#include "middleware/home_folder.hpp"

namespace middleware {

std::pair<std::string, vandrel::Error> UserHomeDir(const utils::EnvLookup& env) {
  if (std::string home = env ? env("HOME") : ""; !home.empty()) return {home, {}};
  if (const struct passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    return {entry->pw_dir, {}};
  }
  return {"", vandrel::NewError("$HOME is not set and the user database names no home folder")};
}

}  // namespace middleware
