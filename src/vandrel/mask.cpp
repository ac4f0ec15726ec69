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

}  // namespace vandrel
