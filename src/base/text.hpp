#pragma once
// Text helpers every module shares. They work on bytes and ASCII only, whatever the locale, so
// that a header name, a setting key or a status compares the same everywhere.

#include <cstddef>
#include <string>
#include <string_view>

namespace vandrel {

// Without any of the bytes of `set` at either end.
std::string TrimAny(std::string_view text, std::string_view set);
// Without HTTP whitespace (blank and tab) at either end.
std::string TrimHTTPSpace(std::string_view text);
// Without ASCII white space (blank, tab, line feed, vertical tab, form feed, carriage return) at
// either end.
std::string TrimSpace(std::string_view text);

// The ASCII letters in lower case, every other byte as it is.
std::string Lower(std::string_view text);

// How many characters of a value an error line echoes.
inline constexpr std::size_t kEchoLimit = 200;
// `text` as an error line echoes it: its first 200 characters (UTF-8 sequences kept whole) and
// "…" when there is more, so that a huge value cannot make a huge line.
std::string Echoed(std::string_view text);

}  // namespace vandrel
