#pragma once
// The standard base64 alphabet with padding, as the platform carries file contents and data values.

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "base/result.hpp"

namespace utils {

// Refuses a character outside the alphabet, a misplaced or missing "=" and a length no encoding
// has: "illegal base64 data at input byte <n>", counted from 0.
vandrel::Result<std::string> Base64Decode(std::string_view text);
// Base64Decode with every carriage return and line feed skipped, as wrapped base64 has them; the
// position in an error still counts them.
vandrel::Result<std::string> Base64DecodeSkippingLineBreaks(std::string_view text);
// Standard base64 with padding.
std::string Base64Encode(std::string_view raw);

}  // namespace utils
