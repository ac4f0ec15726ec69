#pragma once
// Standard base64 with padding, read strictly: configuration values travel in it.

#include <string>
#include <string_view>

#include "vandrel/error.hpp"

namespace utils {

struct Decoded {
  std::string bytes;
  // "illegal base64 data at input byte 4": the first character that no encoding has there.
  vandrel::Error err;
};

// Fails for a character outside the alphabet, missing or misplaced padding, or leftover bits.
Decoded DecodeBase64(std::string_view text);

}  // namespace utils
