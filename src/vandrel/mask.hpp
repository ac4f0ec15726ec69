#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vandrel {

// A copy of `value` fit for a debug line: at any depth, the values of the keys that hold
// credentials ("secret", "client_secret", "password", "token", "access_token", "refresh_token",
// "id_token") and every value of a "users" map are replaced by a mask. Null values stay null.
nlohmann::json MaskSecrets(const nlohmann::json& value);

// A body fit for a debug line: JSON text with its credentials masked; any other text unchanged.
std::string MaskedBody(const std::string& body);

// `text` with the user information of every address in it replaced by the mask, so that a message
// quoting a proxy or endpoint address ("http://user:secret@host:3128") shows
// "http://***@host:3128". Each run of text without blanks counts as an address.
std::string MaskUserinfo(std::string_view text);

}  // namespace vandrel
