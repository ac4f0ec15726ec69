#pragma once
// What the update commands share of --display-name.

namespace commands::update {

// The default of --display-name: the current display name stays.
inline constexpr const char* kKeepDisplayName = "#keep";

}  // namespace commands::update
