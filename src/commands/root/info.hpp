#pragma once
// "vandrel info" (also "version" and "about"): what program this is, where it lies, who is logged
// in (read from the stored ID token, unverified and without any request), and whether a newer
// version has been published.

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::root {

// The command has no flags of its own.
struct InfoOptions {};

vandrel::Error runInfo(Env& env, const InfoOptions& options);

void AddInfo(cli::Command& root);

}  // namespace commands::root
