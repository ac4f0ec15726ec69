#pragma once
// Cells that several list tables share.

#include <string>
#include <vector>

#include "message/styled_text.hpp"

namespace commands::list {

// "name (Display Name)", or the bare name when the display name is empty.
std::string NameWithDisplay(const std::string& name, const std::string& displayName);

// A commit by its first 11 bytes; a shorter one as it stands.
std::string ShortCommit(const std::string& commit);

// A build's status: "succeeded" green, "running" yellow, "pending" gray, anything else red.
message::StyledText BuildStatus(const std::string& status);

// The texts joined by `separator`.
std::string Join(const std::vector<std::string>& texts, const std::string& separator);

}  // namespace commands::list
