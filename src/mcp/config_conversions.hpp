#pragma once
// Between the agent's view of a stage configuration and the platform's. Config-data values travel
// to and from the platform as standard base64; the agent writes one as text or as base64 and reads
// text back as text, anything else as base64. The agent's ingress input is rebuilt as the
// platform's record, leaving out whatever the agent left out.

#include <optional>
#include <string>
#include <string_view>

#include "operations/result.hpp"
#include "vandrel/input_record.hpp"
#include "vandrel/records.hpp"

namespace mcp {

#define MCP_INGRESS_ENTRY_INPUT_FIELDS(REQ, OPT, NUL)                                                             \
  NUL(Port, "port", std::int32_t, "container port to expose")                                                    \
  NUL(Provider, "provider", std::string, "ingress provider")                                                     \
  NUL(AuthProvider, "auth_provider", std::string, "name of a local_auth_providers entry to protect this ingress with") \
  OPT(AllowedIps, "allowed_ips", vandrel::List<std::string>, "list of allowed IPs or CIDRs")                     \
  NUL(Host, "host", std::string, "host name to route")                                                           \
  NUL(Fqdn, "fqdn", std::string, "fully qualified domain name to route")                                         \
  NUL(Path, "path", std::string, "path prefix to route")                                                         \
  NUL(Sticky, "sticky", bool, "keep client-component connections sticky (session affinity)")
VANDREL_INPUT_RECORD(IngressEntryInput, MCP_INGRESS_ENTRY_INPUT_FIELDS)

#define MCP_INGRESS_COMPONENT_INPUT_FIELDS(REQ, OPT, NUL)                            \
  REQ(Name, "name", std::string, "name of the manifest component to expose")        \
  OPT(Ingresses, "ingresses", vandrel::List<IngressEntryInput>,                     \
      "ingress entries routing traffic to this component")
VANDREL_INPUT_RECORD(IngressComponentInput, MCP_INGRESS_COMPONENT_INPUT_FIELDS)

#define MCP_AUTH_PROVIDER_INPUT_FIELDS(REQ, OPT, NUL)                                                          \
  REQ(Name, "name", std::string, "name referenced by an ingress auth_provider")                               \
  REQ(Type, "type", std::string, "auth provider type: basic_auth or oidc")                                    \
  NUL(UserNameHeader, "user_name_header", std::string,                                                        \
      "http header used to expose the authenticated user name to the backend")                                \
  OPT(Users, "users", vandrel::Map<std::string>,                                                              \
      "required when type=basic_auth: username to password map; these are secrets")                          \
  NUL(OidcDiscoveryUrl, "oidc_discovery_url", std::string, "required when type=oidc: OIDC discovery URL")     \
  NUL(TlsVerify, "tls_verify", bool, "verify TLS to the identity provider; disable only for debug or self-signed certs") \
  NUL(ClientId, "client_id", std::string, "required when type=oidc: OAuth2 client id")                        \
  NUL(ClientSecret, "client_secret", std::string, "required when type=oidc: OAuth2 client secret; this is a secret") \
  NUL(OauthCallbackUri, "oauth_callback_uri", std::string, "OAuth2 callback uri path; type=oidc only")        \
  OPT(OauthScopes, "oauth_scopes", vandrel::List<std::string>, "requested OAuth2 scopes")                     \
  OPT(Groups, "groups", vandrel::List<std::string>, "allowed groups; requires a groups claim in the returned JWT")
VANDREL_INPUT_RECORD(AuthProviderInput, MCP_AUTH_PROVIDER_INPUT_FIELDS)

// One entry as the agent reads it: `value` for text, `value_base64` with `binary` for anything
// else, neither without values.
#define MCP_CONFIG_DATA_ENTRY_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Key, "key", std::string)                        \
  OPT(Value, "value", std::string)                    \
  OPT(ValueBase64, "value_base64", std::string)       \
  OPT(Binary, "binary", bool)
VANDREL_RECORD(ConfigDataEntryOutput, MCP_CONFIG_DATA_ENTRY_OUTPUT_FIELDS)

// The value to store for one entry the agent gives: the base64 of `value`, or `valueBase64`
// checked and re-encoded, so that equivalent inputs reach the platform in one form. Giving both
// is an error; giving neither stores the empty value.
operations::Result<std::string> encodeConfigDataValue(const std::string& key, const std::string& value,
                                                      const std::string& valueBase64);

// The agent's view of the entries the platform returned, in their order: keys only without
// `withValues`; a value that is not base64 fails the whole list.
operations::Result<vandrel::List<ConfigDataEntryOutput>> configDataOutputFromAPI(
    const vandrel::List<vandrel::ConfigurationData>& entries, bool withValues);

// Whether `bytes` are UTF-8 text made only of letters, marks, numbers, punctuation, symbols and
// white space. U+FFFD counts as not text: the bytes may hold it only because something replaced
// what was not text.
bool isPrintableConfigData(std::string_view bytes);

// The whole ingress configuration the agent sends: an empty list is left out, as is every field
// the agent left out; provider names and types are always written, and `users` whenever given.
// A password given as "" goes out as null, which keeps the stored one: the platform never shows a
// stored password, so an agent that merges what it read sends "" for each and must not blank them.
vandrel::IngressConfiguration ingressConfigFromInput(const std::optional<vandrel::List<IngressComponentInput>>& components,
                                                     const std::optional<vandrel::List<AuthProviderInput>>& providers);

}  // namespace mcp
