#pragma once
// The time limit of the short exchanges with the identity provider (discovery, device
// authorization, key set, token renewal): long enough for a slow provider, short enough that a
// dead one does not hang the command.

#include <chrono>

namespace clicontext {

inline constexpr std::chrono::seconds Timeout{10};

}  // namespace clicontext
