#pragma once

#include <string>
#include <string_view>

namespace operations {

// `text` in double quotes, with backslash escapes for '"', '\\', controls, invalid UTF-8 bytes
// (\xNN) and characters that print as nothing (\uNNNN), so that a name in an error shows exactly.
std::string Quote(std::string_view text);

}  // namespace operations
