#pragma once
// Cells that several tables share, and their colours: green for a healthy end state, yellow for a
// state in between, gray for pending, archived or absent, red for failures and unknown values. A
// colour goes with the text beside it, never into it: plain text while colour is off.

#include <string>
#include <vector>

#include "message/styled_text.hpp"

namespace commands {

inline message::StyledText Green(std::string text) { return {std::move(text), "32"}; }
inline message::StyledText Yellow(std::string text) { return {std::move(text), "33"}; }
inline message::StyledText Gray(std::string text) { return {std::move(text), "90"}; }
inline message::StyledText Red(std::string text) { return {std::move(text), "31"}; }
inline message::StyledText LightRed(std::string text) { return {std::move(text), "91"}; }

// An on/off switch (enabled, active): "yes" in green, "no" in red.
inline message::StyledText YesNo(bool on) { return on ? Green("yes") : Red("no"); }

// A build's status: "succeeded" green, "running" yellow, "pending" gray, anything else red.
message::StyledText BuildStatus(const std::string& status);

// "name (Display Name)", or the bare name when the display name is empty.
std::string NameWithDisplay(const std::string& name, const std::string& displayName);

// A commit by its first 11 bytes; a shorter one as it stands.
std::string ShortCommit(const std::string& commit);

// The texts joined by `separator`.
std::string Join(const std::vector<std::string>& texts, const std::string& separator);

}  // namespace commands
