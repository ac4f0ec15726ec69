#include <pwd.h>
#include <unistd.h>

#include "middleware/home_folder.hpp"

namespace middleware {

std::pair<std::string, vandrel::Error> SystemHomeDir(const utils::EnvLookup&) {
  if (const struct passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    return {entry->pw_dir, {}};
  }
  return {"", vandrel::NewError("$HOME is not set and the user database names no home folder")};
}

}  // namespace middleware
