#include "base/path_text.hpp"

namespace vandrel {

// A POSIX path is bytes: a name that is not UTF-8 still names its file.
std::filesystem::path PathFromUtf8(std::string_view text) { return std::filesystem::path(text); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.native(); }

}  // namespace vandrel
