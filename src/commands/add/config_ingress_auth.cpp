/*
 * Adds an auth provider to the ingress settings of a stage configuration, or replaces the one with
 * the same name. The target, the flags needed by the chosen type and the form of each user are
 * checked in that order, and the provider is complete before the configuration is read. The edit
 * callback then only has to find the name and store the provider. Helpers that refuse the input
 * print the reason themselves, and the run function just stops.
 */
#include <algorithm>

#include "cli/args.hpp"
#include "commands/add/config_ingress_auth.hpp"
#include "commands/handler.hpp"
#include "commands/stage_config.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "operations/stage_config.hpp"

namespace commands::add {

namespace {

// Defined before the command, whose initializer refers to its fields; the flags write into it by
// address.
ConfigIngressAuthOptions configIngressAuthOptions;
bool tlsVerify = true;  // bound to --tls-verify; the options hold it only when given

// The flag's default is true, so a plain bool could not tell "left out" from "asked for". Left out
// gives an empty optional and the provider gets no value at all; "--tls-verify=false" gives an
// optional that holds false.
void readGivenTlsVerify(ConfigIngressAuthOptions& o, const cli::Command& command) {
  // Drops any earlier value, so that a missing flag really leaves the option empty.
  o.tlsVerify.reset();
  if (command.LookupFlag("tls-verify")->Changed()) o.tlsVerify = tlsVerify;
}

cli::Command configIngressAuth{{
    .use = "config-ingress-auth <config>",
    .short_help = "Add ingress auth provider to config",
    .long_help = "Adds (or updates) an ingress auth provider in an existing configuration. The provider can be "
                 "referenced by ingress entries via 'vandrel add config-ingress --auth-provider' to protect them. If "
                 "a provider with the same name already exists, it will be replaced. Ingress entries and other "
                 "providers are preserved. A new release is required for changes to take effect.",
    .example = "  vandrel add config-ingress-auth my-config -p my-project -s my-stage --name my-auth --type basic_auth "
               "--user my-user:my-password\n"
               "  vandrel add config-ingress-auth my-config -p my-project -s my-stage --name my-auth --type oidc "
               "--oidc-discovery-url https://idp.example.com/.well-known/openid-configuration --client-id my-client "
               "--client-secret my-secret",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configIngressAuthOptions, runAddConfigIngressAuth, &ConfigIngressAuthOptions::config, readGivenTlsVerify),
    .valid_args_function = StageConfigs(configIngressAuthOptions.project, configIngressAuthOptions.stage),
}};

// The type's own checks; an error line and false when the provider cannot be built.
bool checkType(const ConfigIngressAuthOptions& o) {
  // The comparison is exact, so "OIDC" is refused. Past this point the type is one of the two, and
  // each test below concerns just one of them.
  if (o.type != "basic_auth" && o.type != "oidc") {
    message::Error("Please provide a valid --type: basic_auth or oidc");
    return false;
  }
  // Only missing flags are refused here. Flags meant for the other type do not fail the check, and
  // newProvider copies them as given.
  if (o.type == "basic_auth" && o.users.empty()) {
    message::Error("Please provide at least one --user for type basic_auth");
    return false;
  }
  // All three belong together: a discovery URL and a client id without a secret are refused.
  if (o.type == "oidc" && (o.oidcDiscoveryUrl.empty() || o.clientId.empty() || o.clientSecret.empty())) {
    message::Error("Please provide --oidc-discovery-url, --client-id and --client-secret for type oidc");
    return false;
  }
  return true;
}

// "user:password" split at the first ":"; the last password of a user given twice wins. The
// passwords are sent as given: a new provider has no stored ones to keep.
std::optional<vandrel::AuthProvider> newProvider(const ConfigIngressAuthOptions& o) {
  vandrel::AuthProvider provider;
  provider.SetName(o.name);
  provider.SetType(o.type);
  if (!o.userNameHeader.empty()) provider.SetUserNameHeader(o.userNameHeader);
  // Without any --user the field stays unset instead of holding an empty map.
  if (!o.users.empty()) {
    vandrel::Map<std::string> users;
    for (const std::string& text : o.users) {
      // Only the first colon separates, so "alice:a:b" is user "alice" with password "a:b".
      // "alice" has no colon and ":pw" has no name, so both are refused; "alice:" passes with an
      // empty password.
      size_t colon = text.find(':');
      if (colon == std::string::npos || colon == 0) {
        message::Error("Please provide a valid --user in the form 'user:password'");
        // One malformed user gives up the whole provider, including the users already collected,
        // so a partial list is never sent.
        return std::nullopt;
      }
      users[text.substr(0, colon)] = text.substr(colon + 1);
    }
    provider.SetUsers(std::move(users));
  }
  if (!o.oidcDiscoveryUrl.empty()) provider.SetOidcDiscoveryUrl(o.oidcDiscoveryUrl);
  // Tests for presence, not for true: a given false is set as well.
  if (o.tlsVerify) provider.SetTlsVerify(*o.tlsVerify);
  if (!o.clientId.empty()) provider.SetClientId(o.clientId);
  if (!o.clientSecret.empty()) provider.SetClientSecret(o.clientSecret);
  if (!o.oauthCallbackUri.empty()) provider.SetOauthCallbackUri(o.oauthCallbackUri);
  // Set without a test for empty, unlike its neighbours. The options start with "openid", so a
  // basic_auth provider carries that scope too unless --oauth-scope was given.
  provider.SetOauthScopes(o.oauthScopes);
  if (!o.groups.empty()) provider.SetGroups(o.groups);
  return provider;
}

}  // namespace

vandrel::Error runAddConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) return err;
  // The reason has already been printed by the helper, so an empty Error is returned here and
  // after newProvider, and nothing is read or written.
  if (!checkType(options)) return {};
  std::optional<vandrel::AuthProvider> provider = newProvider(options);
  if (!provider) return {};
  return ChangeIngresses(
      env, {options.project, options.stage, options.config}, WithoutIngresses::StartEmpty,
      [&](vandrel::IngressConfiguration& ingresses) {
        // A configuration may have no provider list yet; it is created here because the next line
        // dereferences it. The reference there matters as well: edits to a copy would not reach
        // `ingresses`.
        if (!ingresses.LocalAuthProviders_) ingresses.LocalAuthProviders_.emplace();
        auto& providers = *ingresses.LocalAuthProviders_;
        // Stops at the first provider of that name; a further one with the same name would stay as
        // it is.
        auto same = std::find_if(providers.begin(), providers.end(), [&](const vandrel::AuthProvider& p) {
          return SameText(p.Name_, options.name);
        });
        // Worked out before the list changes, since push_back may invalidate `same`, and the
        // message below still needs the answer.
        bool updated = same != providers.end();
        // The old provider is replaced as a whole, not merged: if it had groups and this call has
        // no --group, the groups are gone. The provider is copied and not moved, so the callback
        // leaves it intact.
        if (updated) {
          *same = *provider;
        } else {
          providers.push_back(*provider);
        }
        return Change::Write({{"Failed to add config-ingress-auth", operations::kIngressesUnsettled},
                              "Ingress-Auth-Provider '" + options.name + "' for config '" +
                                  ConfigName(options.config, options.project, options.stage) + "' has been " +
                                  (updated ? "updated" : "added")});
      });
}

void AddConfigIngressAuth(cli::Command& group) {
  AddProjectFlag(configIngressAuth, configIngressAuthOptions.project);
  AddStageFlag(configIngressAuth, configIngressAuthOptions.stage, configIngressAuthOptions.project);
  cli::FlagSet& flags = configIngressAuth.Flags();
  flags.String(&configIngressAuthOptions.name, "name", "", "",
               "name of the auth provider, referenced by ingress entries");
  // Neither the name nor its uniqueness is checked by the run function; it relies on this mark for
  // a name to search by.
  configIngressAuth.MarkFlagRequired("name");
  flags.String(&configIngressAuthOptions.type, "type", "", "", "auth provider type: basic_auth or oidc");
  configIngressAuth.MarkFlagRequired("type");
  flags.String(&configIngressAuthOptions.userNameHeader, "user-name-header", "", "",
               "http header used to expose the authenticated user name to the backend");
  // StringArray keeps commas, so a password such as "a,b" stays in one piece.
  flags.StringArray(&configIngressAuthOptions.users, "user", "", {},
                    "type=basic_auth: user credentials, i.e '--user alice:my-password --user bob:other-password'");
  flags.String(&configIngressAuthOptions.oidcDiscoveryUrl, "oidc-discovery-url", "", "",
               "type=oidc: OIDC discovery URL of your identity provider");
  flags.String(&configIngressAuthOptions.clientId, "client-id", "", "", "type=oidc: OAuth2 client id");
  flags.String(&configIngressAuthOptions.clientSecret, "client-secret", "", "", "type=oidc: OAuth2 client secret");
  flags.String(&configIngressAuthOptions.oauthCallbackUri, "oauth-callback-uri", "", "",
               "type=oidc: OAuth2 callback uri path");
  // The same default stands in the options struct, for callers that fill it without the flags; the
  // two should be changed together.
  flags.StringArray(&configIngressAuthOptions.oauthScopes, "oauth-scope", "", {"openid"},
                    "type=oidc: requested OAuth2 scopes, i.e '--oauth-scope openid --oauth-scope profile'");
  flags.StringArray(&configIngressAuthOptions.groups, "group", "", {},
                    "allowed groups; requires a groups claim in the returned JWT");
  // The true given here is never sent by itself, as readGivenTlsVerify passes the value on only
  // when the flag was typed.
  flags.Bool(&tlsVerify, "tls-verify", "", true,
             "verify TLS to the identity provider; disable only for debug or self-signed certificates");
  group.AddCommand(configIngressAuth);
}

}  // namespace commands::add
