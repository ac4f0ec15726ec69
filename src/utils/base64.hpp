#pragma once
// The standard base64 alphabet with padding, as the platform carries file contents and data values.

#include <string>
#include <string_view>

#include "vandrel/error.hpp"

namespace utils {

struct Base64Result {
  std::string bytes;
  vandrel::Error err;
};

// Refuses a character outside the alphabet, a misplaced or missing "=" and a length no encoding
// has: "illegal base64 data at input byte <n>", counted from 0.
Base64Result Base64Decode(std::string_view text);

}  // namespace utils
