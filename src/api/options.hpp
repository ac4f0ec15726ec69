#pragma once
// The three option requests of a stage configuration, outside the REST catalogue: which
// components, authentication types, providers and identities a configuration may use.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/session.hpp"
#include "base/context.hpp"
#include "vandrel/json_reader.hpp"
#include "vandrel/model_auth_provider.hpp"
#include "vandrel/model_ingress_component_configuration.hpp"
#include "base/error.hpp"
#include "base/result.hpp"

namespace api {

struct NamedOption {
  std::string Name;  // "name"
};

struct IngressConfigurationOptions {
  std::vector<NamedOption> Components;  // "components"
  std::vector<NamedOption> AuthTypes;   // "auth_types"
};

struct IdentityConfigurationOptions {
  std::vector<NamedOption> Identities;  // "identities"
};

struct IngressComponentOptionsRequest {
  std::string Component;  // "component", written even when empty
  // Each left out when absent or empty.
  std::optional<vandrel::IngressComponentConfiguration> Ingress;  // "ingress"
  std::optional<vandrel::AuthProvider> LocalAuthProvider;         // "local_auth_provider"

  vandrel::Result<nlohmann::json> ToJson() const;
};

struct IngressProviderOption {
  std::string Name;         // "name"
  bool IsDefault = false;   // "is_default"
  std::string DisplayName;  // "display_name"
  std::string Description;  // "description"
  bool AllowFqdn = false;   // "allow_fqdn"
};

struct DnsRecordOption {
  std::string Type;   // "type"
  std::string Name;   // "name"
  std::string Value;  // "value"
};

struct OidcOption {
  std::vector<std::string> OauthRedirectUrls;  // "oauth_redirect_urls"
};

struct IngressComponentOptions {
  std::vector<std::int32_t> Ports;               // "ports"
  std::string HostnameSuffix;                    // "hostname_suffix"
  std::vector<IngressProviderOption> Providers;  // "providers"
  std::optional<DnsRecordOption> Dns;            // "dns"
  std::optional<OidcOption> Oidc;                // "oidc"
};

// Each sent through the session's HTTP client, on its store's endpoint and credentials.
vandrel::Result<IngressConfigurationOptions> GetIngressOptions(const vandrel::Context& ctx, const Session& session,
                                                             const std::string& project, const std::string& stage,
                                                             const std::string& config);
vandrel::Result<IngressComponentOptions> GetIngressComponentOptions(const vandrel::Context& ctx, const Session& session,
                                                                  const std::string& project, const std::string& stage,
                                                                  const std::string& config,
                                                                  const IngressComponentOptionsRequest& request);
vandrel::Result<IdentityConfigurationOptions> GetIdentityOptions(const vandrel::Context& ctx, const Session& session,
                                                               const std::string& project, const std::string& stage,
                                                               const std::string& config);

// "/pipeline/projects/{project}/stages/{stage}/configs/{config}", each escaped as one segment.
std::string configPath(const std::string& project, const std::string& stage, const std::string& config);

}  // namespace api
