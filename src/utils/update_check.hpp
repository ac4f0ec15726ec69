#pragma once
// Tells the user when the download site has published a newer version. Never fails the command:
// whatever goes wrong leaves only debug lines.

#include <string>

namespace utils {

// Against the download site and the version this program was built with; a "local-dev" build
// never asks.
void CheckForUpdate();
// The same against `site` for the running version `current`.
void CheckForUpdate(const std::string& current, const std::string& site);

}  // namespace utils
