#pragma once
// Windows speaks UTF-16 in its wide API, the program UTF-8 everywhere: the conversions between
// them, for the Windows sides of the platform seams only (wide_text_win.cpp).

#include <string>
#include <string_view>

namespace vandrel {

std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromUtf8(std::string_view text);

}  // namespace vandrel
