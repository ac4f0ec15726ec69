#pragma once
// Completion of a command's positional argument by the one completer, its context read from the command's options when
// the shell asks (so that -p and -s typed before count).

#include <string>

#include "cli/completions.hpp"

namespace commands {

// The projects; with `archived`, the archived ones.
cli::CompletionFunc ProjectArg(bool archived = false);
// The stages of `project`; with `archived`, the archived ones.
cli::CompletionFunc StageArg(const std::string& project, bool archived = false);
// The configurations of `project`'s stage `stage`.
cli::CompletionFunc ConfigArg(const std::string& project, const std::string& stage);
// The backups of `project`'s stage `stage`.
cli::CompletionFunc BackupArg(const std::string& project, const std::string& stage);

}  // namespace commands
