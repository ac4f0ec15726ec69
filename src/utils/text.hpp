#pragma once

#include <string>

namespace utils {

// `input` word-wrapped to at most `limit` bytes per line where its words allow: words are
// separated by single blanks or line breaks (the input's own spacing is not kept) and a word
// longer than `limit` stays whole. Input of at most `limit` bytes, or without words, comes back
// unchanged.
std::string WrapString(const std::string& input, int limit);

// Whether every character of `text` (UTF-8; an invalid byte counts as U+FFFD) is graphic (a
// letter, mark, number, punctuation, symbol or space separator) or a control up to U+00FF.
bool IsPrintable(const std::string& text);

// The test behind IsPrintable for one character.
bool IsPrintableRune(char32_t r);

// Whether `r` has the Unicode White_Space property: the ASCII blanks and controls tab through
// carriage return, U+0085, and the space, line and paragraph separators. Words are separated by
// these.
bool IsWhiteSpaceRune(char32_t r);

}  // namespace utils
