#pragma once
// Cells that several list tables share.

#include <string>
#include <vector>

namespace commands::list {

// "name (Display Name)", or the bare name when the display name is empty.
std::string NameWithDisplay(const std::string& name, const std::string& displayName);

// "yes" green or "no" red: enabled keys, active rules.
std::string YesNo(bool yes);

// A commit by its first 11 bytes; a shorter one as it stands.
std::string ShortCommit(const std::string& commit);

// A build's status: "succeeded" green, "running" yellow, "pending" gray, anything else red.
std::string BuildStatus(const std::string& status);

// The texts joined by `separator`.
std::string Join(const std::vector<std::string>& texts, const std::string& separator);

}  // namespace commands::list
