#pragma once

#include <chrono>
#include <string>

namespace operations {

// A duration with unit letters, largest unit first: "30s", "1m0s", "1m30s", "1h0m0s", "1.5s",
// "200ms", "0s".
std::string FormatDuration(std::chrono::nanoseconds duration);

}  // namespace operations
