#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One authentication provider of a stage configuration: users with passwords ("basic_auth")
// or an OpenID Connect identity provider ("oidc"). users and client_secret are secrets.
// A null password decodes as ""; an extra key "users" replaces the field on writing.
#define VANDREL_AUTH_PROVIDER_FIELDS(REQ, OPT)             \
  OPT(Name, "name", std::string)                           \
  OPT(Type, "type", std::string)                           \
  OPT(UserNameHeader, "user_name_header", std::string)     \
  OPT(Users, "users", Map<std::string>)                    \
  OPT(OidcDiscoveryUrl, "oidc_discovery_url", std::string) \
  OPT(TlsVerify, "tls_verify", bool)                       \
  OPT(ClientId, "client_id", std::string)                  \
  OPT(ClientSecret, "client_secret", std::string)          \
  OPT(OauthCallbackUri, "oauth_callback_uri", std::string) \
  OPT(OauthScopes, "oauth_scopes", List<std::string>)      \
  OPT(Groups, "groups", List<std::string>)
VANDREL_RECORD(AuthProvider, VANDREL_AUTH_PROVIDER_FIELDS)

}  // namespace vandrel
