#include "stream/address.hpp"

namespace stream {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string StreamAddress(const std::string& endpoint, const std::string& wsUri) {
  if (StartsWithNoCase(endpoint, "https://")) return "wss://" + endpoint.substr(8) + wsUri;
  if (StartsWithNoCase(endpoint, "http://")) return "ws://" + endpoint.substr(7) + wsUri;
  // Any other scheme stays as it is, and the address then fails to parse.
  return endpoint + wsUri;
}

}  // namespace stream
