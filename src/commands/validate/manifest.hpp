#pragma once
// "vandrel validate manifest <manifest>": has the platform's validator check a project manifest
// file and prints its findings.

#include <string>

#include "cli/command.hpp"
#include "commands/handler.hpp"

namespace commands::validate {

struct ManifestOptions {
  std::string path;  // <manifest>
};

vandrel::Error runValidateManifest(Env& env, const ManifestOptions& options);

void AddManifest(cli::Command& group);

}  // namespace commands::validate
