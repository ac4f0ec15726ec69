/*
 * Lists the auth providers of one configuration with name, type and a block of settings. The
 * providers come from the same read as the ingress entries, of which this command picks the
 * provider list. formatAuthProviderDetails works in two passes, first collecting the settings that
 * are present and then aligning them, because the padding depends on the longest key.
 */
#include "commands/list/config_ingress_auth.hpp"

#include <algorithm>
#include <utility>

#include "cli/args.hpp"
#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list/ingress_read.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"

namespace commands::list {

namespace {

ConfigIngressAuthOptions configIngressAuthOptions;

cli::Command configIngressAuthCmd{{
    .use = "config-ingress-auth <config>",
    .short_help = "List ingress auth providers",
    .long_help = "Lists the auth providers of given configuration. The providers can be referenced by ingress entries "
                 "via 'vandrel add config-ingress --auth-provider' to protect them.",
    .example = "  vandrel list config-ingress-auth my-config -p my-project -s my-stage",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configIngressAuthOptions, runListConfigIngressAuth, &ConfigIngressAuthOptions::config),
    .valid_args_function = StageConfigs(configIngressAuthOptions.project, configIngressAuthOptions.stage),
}};

// The provider's settings as "key: value" lines, values aligned one blank after the longest key.
// The users show by name only: their passwords, like the client secret, stay out.
std::string formatAuthProviderDetails(const vandrel::AuthProvider& provider) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Only the first half of each user pair, the name, is copied; the second half is never touched.
  // A present but empty user list still gives a "users:" line.
  if (auto users = provider.GetUsersOk()) {
    std::vector<std::string> names;
    for (const auto& user : *users) names.push_back(user.first);
    pairs.emplace_back("users:", Join(names, ", "));
  }
  if (auto header = provider.GetUserNameHeaderOk()) pairs.emplace_back("user-name-header:", *header);
  if (auto url = provider.GetOidcDiscoveryUrlOk()) pairs.emplace_back("oidc-discovery-url:", *url);
  if (auto id = provider.GetClientIdOk()) pairs.emplace_back("client-id:", *id);
  if (auto uri = provider.GetOauthCallbackUriOk()) pairs.emplace_back("oauth-callback-uri:", *uri);
  // Scopes and groups are plain lists, so here emptiness decides whether the line appears.
  if (!provider.GetOauthScopes().empty()) pairs.emplace_back("oauth-scopes:", Join(provider.GetOauthScopes(), ", "));
  if (!provider.GetGroups().empty()) pairs.emplace_back("groups:", Join(provider.GetGroups(), ", "));
  // The condition tests whether the setting is present, not its value, so an explicit false is
  // shown as "false" and an unset one leaves no line.
  if (auto verify = provider.GetTlsVerifyOk()) pairs.emplace_back("tls-verify:", *verify ? "true" : "false");
  size_t width = 0;
  // The width counts the colon, as it is part of each key, and covers only the keys collected for
  // this provider, so alignment can differ from one provider to the next.
  for (const auto& pair : pairs) width = std::max(width, pair.first.size());
  std::vector<std::string> lines;
  // No key is longer than `width`, so the unsigned subtraction cannot wrap. With
  // "oidc-discovery-url:" (19) as the longest key, "client-id:" (10) gets 9 blanks of padding plus
  // the fixed one, and both values start in the same column.
  for (const auto& [key, value] : pairs) lines.push_back(key + std::string(width - key.size(), ' ') + " " + value);
  return Join(lines, "\n");
}

}  // namespace

vandrel::Error runListConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options) {
  if (vandrel::Error err =
          CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) {
    return err;
  }
  // The details cell holds one line per setting, so a separator marks where one provider ends and
  // the next begins.
  ListView<vandrel::AuthProvider> view{
      .columns = {{"auth provider", [](const vandrel::AuthProvider& p) { return p.GetName(); }},
                  {"type", [](const vandrel::AuthProvider& p) { return p.GetType(); }},
                  {"details", formatAuthProviderDetails}},
      .emptyWarning = "No ingress auth providers found for config '" +
                      ConfigName(options.config, options.project, options.stage) + "'",
      .failure = "Failed to get config-ingresses",
      .rowSeparator = true,
      .notFoundIsEmpty = true,
  };
  // The result stays in a named local while ListOf selects the provider list from it by member
  // pointer and RenderList works on that.
  Ingresses read = ReadIngresses(env, {options.project, options.stage, options.config});
  return RenderList(env, view, ListOf(read, &vandrel::IngressConfiguration::LocalAuthProviders_));
}

void AddConfigIngressAuth(cli::Command& group) {
  // The flags fill the same fields that the completion of the configuration argument was given
  // above, so project and stage typed earlier on the line are there for it.
  AddProjectFlag(configIngressAuthCmd, configIngressAuthOptions.project);
  AddStageFlag(configIngressAuthCmd, configIngressAuthOptions.stage, configIngressAuthOptions.project);
  group.AddCommand(configIngressAuthCmd);
}

}  // namespace commands::list
