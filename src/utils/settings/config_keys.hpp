#pragma once
// The keys of the configuration store, in one table, and the values built from them that several
// callers send.

#include <string>
#include <string_view>

#include "utils/settings/config_store.hpp"

namespace utils::keys {

inline constexpr const char* kAuthor = "author";
inline constexpr const char* kOidcId = "oidc_id";
inline constexpr const char* kActiveConfig = "active_config";
// The named configurations: "configs.<name>.endpoint" and "configs.<name>.default_project".
inline constexpr const char* kConfigs = "configs";
inline constexpr const char* kEndpoint = "endpoint";
inline constexpr const char* kDefaultProject = "default_project";
inline constexpr const char* kTokenType = "token.token_type";
inline constexpr const char* kAccessToken = "token.access_token";
inline constexpr const char* kRefreshToken = "token.refresh_token";
inline constexpr const char* kIdToken = "token.id_token";
inline constexpr const char* kExpiresIn = "token.expires_in";

// The token type of a run with --access-key: the credentials need no login.
inline constexpr const char* kAccessKeyType = "access-key";

// "configs.<active configuration>.<field>".
inline std::string ActiveConfigKey(const ConfigStore& store, std::string_view field) {
  return std::string(kConfigs) + "." + store.GetString(kActiveConfig) + "." + std::string(field);
}

}  // namespace utils::keys

namespace utils {

// The "Authorization" value of the stored credentials: "<token type> <access token>".
inline std::string AuthorizationHeader(const ConfigStore& store) {
  return store.GetString(keys::kTokenType) + " " + store.GetString(keys::kAccessToken);
}

}  // namespace utils
