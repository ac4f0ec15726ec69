#pragma once
// The one way between the program's text, UTF-8 everywhere, and the system's paths. With MinGW's
// library a std::filesystem::path made from a std::string, and its string(), go through the C
// locale, and a file stream opened by a std::string through the ANSI code page: every name beyond
// ASCII would be encoded twice. Paths, and the file streams opened by them, are made here instead:
// from the bytes as they are on POSIX systems (path_text_posix.cpp), from their UTF-16 on Windows
// (path_text_win.cpp).

#include <filesystem>
#include <string>
#include <string_view>

namespace vandrel {

std::filesystem::path PathFromUtf8(std::string_view text);

// The path's text as the program shows and sends it.
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace vandrel
