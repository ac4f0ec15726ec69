#pragma once
// The completion of flags whose candidates live in the stage configuration the first positional
// argument names.

#include <string>

#include "cli/completions.hpp"
#include "commands/resource.hpp"
#include "completion/completer.hpp"

namespace commands {

// Candidates of `kind` in the configuration typed as first positional argument; nothing while
// none is typed.
cli::CompletionFunc InTypedConfig(completion::CompletionType kind, const std::string& project,
                                  const std::string& stage);

}  // namespace commands
