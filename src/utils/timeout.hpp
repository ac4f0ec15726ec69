#pragma once
// The time limits of the program's short exchanges.

#include <chrono>

namespace utils {

// The time limit of the short exchanges with the identity provider (discovery, device
// authorization, key set, token renewal): long enough for a slow provider, short enough that a
// dead one does not hang the command.
inline constexpr std::chrono::seconds Timeout{10};

// One platform lookup of a completion: the shell waits for it while the user types.
inline constexpr std::chrono::milliseconds CompletionTimeout{500};

}  // namespace utils
