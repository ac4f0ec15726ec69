#pragma once
// The access key `mcp serve` is given: from --access-key when it is on the command line, else from
// VANDREL_ACCESS_KEY when that is defined at all. A key that is given but blank or malformed is an
// error, never a silent fall-back to the stored login.

#include <functional>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "base/result.hpp"

namespace mcp {

// One environment variable; nullopt when it is not defined (defined but empty is "").
using Getenv = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::string> ProcessGetenv(const std::string& name);

// "<key-id>:<secret>", trimmed; empty: use the stored login.
vandrel::Result<std::string> ResolveAccessKey(bool flagSet, const std::string& flagValue, const Getenv& getenv = ProcessGetenv);

}  // namespace mcp
