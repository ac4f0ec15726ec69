#pragma once
// What the commands on one stage configuration share: the checks before any request, the
// completion of the configuration as positional argument, and of flags whose candidates live in
// the configuration the first positional argument names.

#include <functional>
#include <string>

#include "cli/completions.hpp"
#include "commands/resource.hpp"
#include "completion/completer.hpp"
#include "vandrel/error.hpp"

namespace commands {

// The project check (with `help`), then the names that go into the request path.
[[nodiscard]] vandrel::Error CheckStageConfig(const std::string& project, const std::string& stage,
                                              const std::string& config, const std::function<void()>& help);

// Candidates of `kind` in the configuration typed as first positional argument; nothing while
// none is typed.
cli::CompletionFunc InTypedConfig(completion::CompletionType kind, const std::string& project,
                                  const std::string& stage);

}  // namespace commands
