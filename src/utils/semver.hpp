#pragma once
// Semantic versions with a leading "v": "v2.5.0", "v2.5.0-rc.1+build". "v2" and "v2.5" stand for
// "v2.0.0" and "v2.5.0". Anything else, a line break or blank included, is invalid.

#include <string_view>

namespace utils {

bool IsValidSemver(std::string_view v);
// -1, 0 or 1; an invalid version is lower than every valid one, and all invalid ones are equal.
// Build metadata does not count.
int CompareSemver(std::string_view a, std::string_view b);

}  // namespace utils
