#pragma once
// The URL-safe base64 alphabet without padding, as JSON Web Tokens and keys use it.

#include <optional>
#include <string>
#include <string_view>

namespace auth {

std::string Base64UrlEncode(std::string_view bytes);
// None for a character outside the alphabet, padding, or a length no encoding has.
std::optional<std::string> Base64UrlDecode(std::string_view text);

}  // namespace auth
