#include "middleware/home_folder.hpp"

namespace middleware {

std::pair<std::string, vandrel::Error> SystemHomeDir(const utils::EnvLookup& env) {
  std::string profile = env ? env("USERPROFILE") : "";
  if (!profile.empty()) return {profile, {}};
  return {"", vandrel::NewError("neither HOME nor USERPROFILE is set")};
}

}  // namespace middleware
