#pragma once
// UTF-8 by the platform's own rule: a byte that does not begin a valid sequence (an overlong
// form, a surrogate, a code point beyond U+10FFFF, a sequence cut short) stands for U+FFFD, one
// for each such byte. Its encoder writes text so, and the program reads answers so.

#include <cstddef>
#include <string>
#include <string_view>

namespace vandrel {

// The length of the valid sequence that begins at `at` (1 for an ASCII byte), or 0 when the byte
// there begins none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

bool IsValidUtf8(std::string_view text);

// `text` with each byte that begins no valid sequence replaced by U+FFFD, and room for `spare`
// more bytes reserved past its end.
std::string ReplaceInvalidUtf8(std::string_view text, std::size_t spare = 0);

}  // namespace vandrel
