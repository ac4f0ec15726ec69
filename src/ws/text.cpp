/*
 * Trims and lower-cases text; bytes go through unsigned char because std::tolower is undefined for
 * negative values other than EOF.
 */
#include "ws/text.hpp"

#include <openssl/evp.h>

#include <cctype>

namespace ws {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace ws
