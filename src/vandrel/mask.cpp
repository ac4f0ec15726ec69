#include "vandrel/mask.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"

namespace vandrel {

namespace {

constexpr std::string_view kMask = "***";
constexpr std::array<std::string_view, 7> kSecretKeys = {
    "secret", "client_secret", "password", "token", "access_token", "refresh_token", "id_token"};

nlohmann::json Masked(const nlohmann::json& value) {
  return value.is_null() ? value : nlohmann::json(std::string(kMask));
}

// One word of MaskUserinfo. Everything up to its last "@" after the scheme (or after the quotes
// that open the word) is masked, whether or not it parses as user information: a password may hold
// any character, and masking too much of a failure's text costs nothing.
std::string MaskedAddress(std::string_view word) {
  const size_t scheme = word.find("://");
  const size_t begin = scheme == std::string_view::npos ? std::min(word.find_first_not_of("'\"`(<["), word.size())
                                                        : scheme + 3;
  const size_t at = word.rfind('@');
  if (at == std::string_view::npos || at < begin) return std::string(word);
  return std::string(word.substr(0, begin)) + std::string(kMask) + std::string(word.substr(at));
}

}  // namespace

nlohmann::json MaskSecrets(const nlohmann::json& value) {
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(MaskSecrets(item));
    return out;
  }
  if (!value.is_object()) return value;
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, item] : value.items()) {
    if (std::find(kSecretKeys.begin(), kSecretKeys.end(), key) != kSecretKeys.end()) {
      out[key] = Masked(item);
    } else if (key == "users" && item.is_object()) {
      nlohmann::json users = nlohmann::json::object();
      for (const auto& [user, entry] : item.items()) users[user] = Masked(entry);
      out[key] = std::move(users);
    } else {
      out[key] = MaskSecrets(item);
    }
  }
  return out;
}

// Debug output is often pasted into tickets, so credentials in a JSON body never reach it.
std::string MaskedBody(const std::string& body) {
  Result<nlohmann::json> parsed = ParseJson(body);
  if (parsed.err) return body;
  return WriteJson(MaskSecrets(parsed.value)).value;
}

std::string MaskUserinfo(std::string_view text) {
  constexpr std::string_view kBetween = " \t\r\n";
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t begin = text.find_first_not_of(kBetween, pos);
    out.append(text.substr(pos, std::min(begin, text.size()) - pos));
    if (begin == std::string_view::npos) break;
    const size_t end = std::min(text.find_first_of(kBetween, begin), text.size());
    out += MaskedAddress(text.substr(begin, end - begin));
    pos = end;
  }
  return out;
}

}  // namespace vandrel
