#include "commands/list/config_ingress.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/ingresses.hpp"
#include "commands/list/cells.hpp"
#include "commands/list_view.hpp"
#include "commands/target_check.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

using Entry = vandrel::IngressComponentConfiguration;
using Ingresses = vandrel::ApiResult<std::optional<vandrel::IngressConfiguration>>;

ConfigIngressOptions ingressOptions;
ConfigIngressAuthOptions authOptions;

cli::Command configIngressCmd{{
    .use = "config-ingress <config>",
    .short_help = "List ingress configurations",
    .long_help = "Lists the ingress configurations of all components for given configuration. Auth providers are "
                 "listed by 'vandrel list config-ingress-auth'.",
    .example = "  vandrel list config-ingress my-config -p my-project -s my-stage",
    .aliases = {"config-ingresses"},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(ingressOptions, runListConfigIngress, &ConfigIngressOptions::config),
    .valid_args_function = StageConfigs(ingressOptions.project, ingressOptions.stage),
}};

cli::Command configIngressAuthCmd{{
    .use = "config-ingress-auth <config>",
    .short_help = "List ingress auth providers",
    .long_help = "Lists the auth providers of given configuration. The providers can be referenced by ingress entries "
                 "via 'vandrel add config-ingress --auth-provider' to protect them.",
    .example = "  vandrel list config-ingress-auth my-config -p my-project -s my-stage",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(authOptions, runListConfigIngressAuth, &ConfigIngressAuthOptions::config),
    .valid_args_function = StageConfigs(authOptions.project, authOptions.stage),
}};

// Both commands read the whole ingress configuration and list one of its lists.
Ingresses readIngresses(Env& env, const IngressTarget& target) {
  return env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageConfigsConfigIngressesGet(vandrel::Context(), target.project, target.stage,
                                                                     target.config)
        .Execute();
  });
}

// The result of the read with only the list under `member`, which is what the command prints raw.
template <class T>
vandrel::ApiResult<std::optional<vandrel::List<T>>> listOf(
    const Ingresses& result, std::optional<vandrel::List<T>> vandrel::IngressConfiguration::*member) {
  std::optional<vandrel::List<T>> items;
  if (result.value) items = (*result.value).*member;
  return {std::move(items), result.response, result.err};
}

void appendComponentRows(const vandrel::IngressComponent& component, std::vector<Row>& rows) {
  const std::string& name = component.GetName();
  if (component.GetIngresses().empty()) {
    Row row(9);
    row[0] = name;
    rows.push_back(std::move(row));
    return;
  }
  for (const Entry& entry : component.GetIngresses()) {
    std::optional<std::int32_t> port = entry.GetPortOk();
    std::optional<bool> sticky = entry.GetStickyOk();
    rows.push_back({name, entry.GetHost(), entry.GetFqdn(), port ? std::to_string(*port) : "", entry.GetPath(),
                    entry.GetProvider(), entry.GetAuthProvider(), Join(entry.GetAllowedIps(), ", "),
                    sticky ? (*sticky ? "true" : "false") : ""});
  }
}

// The DNS records and OAuth redirect addresses the platform asks for, each once, in the order
// first seen, from one options request per entry that has a domain or an auth provider.
void printIngressDetails(const IngressTarget& target, const vandrel::IngressConfiguration& ingresses) {
  std::vector<Row> dnsRows;
  std::set<std::string> seenDns, seenRedirects;
  std::vector<std::pair<std::string, std::vector<std::string>>> redirects;
  for (const vandrel::IngressComponent& component : ingresses.GetComponents()) {
    for (const Entry& entry : component.GetIngresses()) {
      if (entry.GetFqdn().empty() && entry.GetAuthProvider().empty()) continue;
      std::optional<api::IngressComponentOptions> answer = EntrySetup(target, component.GetName(), entry, ingresses);
      if (!answer) continue;
      if (const auto& dns = answer->Dns; dns && seenDns.insert(dns->Type + "|" + dns->Name + "|" + dns->Value).second) {
        dnsRows.push_back({dns->Type, dns->Name, dns->Value});
      }
      if (!answer->Oidc) continue;
      const std::string& provider = entry.GetAuthProvider();
      for (const std::string& address : answer->Oidc->OauthRedirectUrls) {
        if (!seenRedirects.insert(provider + "|" + address).second) continue;
        auto known =
            std::find_if(redirects.begin(), redirects.end(), [&](const auto& p) { return p.first == provider; });
        if (known == redirects.end()) known = redirects.insert(redirects.end(), {provider, {}});
        known->second.push_back(address);
      }
    }
  }
  if (!dnsRows.empty()) {
    message::Print("Required DNS entries:");
    PrintTable({"dns type", "dns name", "dns value"}, std::move(dnsRows));
  }
  if (redirects.empty()) return;
  std::vector<Row> rows;
  for (auto& [provider, addresses] : redirects) rows.push_back({provider, Join(addresses, "\n")});
  message::Print("Required OAuth redirect URLs:");
  PrintTable({"auth provider", "oauth redirect urls"}, std::move(rows), {.rowSeparator = true});
}

// The provider's settings as "key: value" lines, values aligned one blank after the longest key.
// The users show by name only: their passwords, like the client secret, stay out.
std::string formatAuthProviderDetails(const vandrel::AuthProvider& provider) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (auto users = provider.GetUsersOk()) {
    std::vector<std::string> names;
    for (const auto& user : *users) names.push_back(user.first);
    pairs.emplace_back("users:", Join(names, ", "));
  }
  if (auto header = provider.GetUserNameHeaderOk()) pairs.emplace_back("user-name-header:", *header);
  if (auto url = provider.GetOidcDiscoveryUrlOk()) pairs.emplace_back("oidc-discovery-url:", *url);
  if (auto id = provider.GetClientIdOk()) pairs.emplace_back("client-id:", *id);
  if (auto uri = provider.GetOauthCallbackUriOk()) pairs.emplace_back("oauth-callback-uri:", *uri);
  if (!provider.GetOauthScopes().empty()) pairs.emplace_back("oauth-scopes:", Join(provider.GetOauthScopes(), ", "));
  if (!provider.GetGroups().empty()) pairs.emplace_back("groups:", Join(provider.GetGroups(), ", "));
  if (auto verify = provider.GetTlsVerifyOk()) pairs.emplace_back("tls-verify:", *verify ? "true" : "false");
  size_t width = 0;
  for (const auto& pair : pairs) width = std::max(width, pair.first.size());
  std::vector<std::string> lines;
  for (const auto& [key, value] : pairs) lines.push_back(key + std::string(width - key.size(), ' ') + " " + value);
  return Join(lines, "\n");
}

}  // namespace

vandrel::Error runListConfigIngress(Env& env, const ConfigIngressOptions& options) {
  if (vandrel::Error err =
          CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) {
    return err;
  }
  IngressTarget target{options.project, options.stage, options.config};
  ListView<vandrel::IngressComponent> view{
      .columns = {{"component", {}}, {"host", {}}, {"fqdn", {}}, {"port", {}}, {"path", {}}, {"provider", {}},
                  {"auth", {}}, {"allowed ips", {}}, {"sticky", {}}},
      .emptyWarning =
          "No ingresses found for config '" + ConfigName(options.config, options.project, options.stage) + "'",
      .failure = "Failed to get config-ingresses",
      .notFoundIsEmpty = true,
  };
  Ingresses read = readIngresses(env, target);
  auto [components, err] = ListItems(env, view, listOf(read, &vandrel::IngressConfiguration::Components_));
  if (!components) return err;
  std::vector<Row> rows;
  for (const vandrel::IngressComponent& component : *components) appendComponentRows(component, rows);
  PrintTable(HeaderOf(view.columns), std::move(rows));
  if (options.details) printIngressDetails(target, *read.value);
  return {};
}

vandrel::Error runListConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options) {
  if (vandrel::Error err =
          CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) {
    return err;
  }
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
  Ingresses read = readIngresses(env, {options.project, options.stage, options.config});
  return RenderList(env, view, listOf(read, &vandrel::IngressConfiguration::LocalAuthProviders_));
}

void AddConfigIngress(cli::Command& group) {
  AddProjectFlag(configIngressCmd, ingressOptions.project);
  AddStageFlag(configIngressCmd, ingressOptions.stage, ingressOptions.project);
  configIngressCmd.Flags().Bool(&ingressOptions.details, "show-details", "", false,
                                "also show required DNS records and OAuth redirect URLs");
  group.AddCommand(configIngressCmd);
}

void AddConfigIngressAuth(cli::Command& group) {
  AddProjectFlag(configIngressAuthCmd, authOptions.project);
  AddStageFlag(configIngressAuthCmd, authOptions.stage, authOptions.project);
  group.AddCommand(configIngressAuthCmd);
}

}  // namespace commands::list
