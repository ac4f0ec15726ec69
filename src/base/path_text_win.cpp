#include "base/path_text.hpp"

#include "base/wide_text.hpp"

namespace vandrel {

// The system's own conversion, which makes text that is not UTF-8 U+FFFD where the library's
// would throw.
std::filesystem::path PathFromUtf8(std::string_view text) { return std::filesystem::path(WideFromUtf8(text)); }

std::string Utf8FromPath(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

}  // namespace vandrel
