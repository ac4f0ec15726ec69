#pragma once
// "vandrel info" (also "version" and "about"): what program this is, where it lies, who is logged
// in (read from the stored ID token, unverified and without any request), and whether a newer
// version has been published.

#include "cli/command.hpp"

namespace commands {

extern cli::Command InfoCmd;

}  // namespace commands
