/*
 * Lists the ingress entries of a configuration, one row per entry, and on request the DNS records
 * and OAuth redirect addresses they need outside. The configuration is read once; the main table
 * comes from its components, and the details walk the same data again with a further request for
 * each entry that qualifies. The details print after the main table, so they add to it and never
 * replace it.
 */
#include "commands/list/config_ingress.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "cli/args.hpp"
#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list/ingress_read.hpp"
#include "commands/list_view.hpp"
#include "commands/stage_config.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"

namespace commands::list {

namespace {

using Entry = vandrel::IngressComponentConfiguration;

ConfigIngressOptions configIngressOptions;

cli::Command configIngressCmd{{
    .use = "config-ingress <config>",
    .short_help = "List ingress configurations",
    .long_help = "Lists the ingress configurations of all components for given configuration. Auth providers are "
                 "listed by 'vandrel list config-ingress-auth'.",
    .example = "  vandrel list config-ingress my-config -p my-project -s my-stage",
    .aliases = {"config-ingresses"},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configIngressOptions, runListConfigIngress, &ConfigIngressOptions::config),
    .valid_args_function = StageConfigs(configIngressOptions.project, configIngressOptions.stage),
}};

void appendComponentRows(const vandrel::IngressComponent& component, std::vector<Row>& rows) {
  const std::string& name = component.GetName();
  if (component.GetIngresses().empty()) {
    // A component without entries still gets a row with its name alone. The nine cells have to
    // match the nine headers in runListConfigIngress, as do those of the full row below.
    Row row(9);
    row[0] = name;
    rows.push_back(std::move(row));
    return;
  }
  for (const Entry& entry : component.GetIngresses()) {
    // Port and sticky are optional, and unset differs from a set value: sticky shows "true",
    // "false" or, when unset, a blank cell.
    std::optional<std::int32_t> port = entry.GetPortOk();
    std::optional<bool> sticky = entry.GetStickyOk();
    rows.push_back({name, entry.GetHost(), entry.GetFqdn(), port ? std::to_string(*port) : "", entry.GetPath(),
                    entry.GetProvider(), entry.GetAuthProvider(), Join(entry.GetAllowedIps(), ", "),
                    sticky ? (*sticky ? "true" : "false") : ""});
  }
}

// The DNS records and OAuth redirect addresses the platform asks for, each once, in the order
// first seen, from one options request per entry that has a domain or an auth provider.
void printIngressDetails(Env& env, const IngressTarget& target, const vandrel::IngressConfiguration& ingresses) {
  std::vector<Row> dnsRows;
  std::set<std::string> seenDns, seenRedirects;
  // A vector of pairs instead of a map, since a map would sort the providers and lose the order in
  // which they were first seen.
  std::vector<std::pair<std::string, std::vector<std::string>>> redirects;
  for (const vandrel::IngressComponent& component : ingresses.GetComponents()) {
    for (const Entry& entry : component.GetIngresses()) {
      // An entry with neither a domain nor an auth provider is skipped before its request, so it
      // costs no round trip.
      if (entry.GetFqdn().empty() && entry.GetAuthProvider().empty()) continue;
      std::optional<api::IngressComponentOptions> answer = EntrySetup(env, target, component.GetName(), entry, ingresses);
      // No answer for one entry skips just that entry; the others still contribute their details.
      if (!answer) continue;
      // The insert reports whether the joined key is new, so two entries that need the same type,
      // name and value yield one row. Records that differ in any of the three are kept.
      if (const auto& dns = answer->Dns; dns && seenDns.insert(dns->Type + "|" + dns->Name + "|" + dns->Value).second) {
        dnsRows.push_back({dns->Type, dns->Name, dns->Value});
      }
      if (!answer->Oidc) continue;
      const std::string& provider = entry.GetAuthProvider();
      for (const std::string& address : answer->Oidc->OauthRedirectUrls) {
        // The provider is part of the key: an address used by two providers is listed under both,
        // but only once under each.
        if (!seenRedirects.insert(provider + "|" + address).second) continue;
        auto known =
            std::find_if(redirects.begin(), redirects.end(), [&](const auto& p) { return p.first == provider; });
        // insert returns an iterator to the new element, which stays usable even if the vector had
        // to reallocate, so the address can be appended through `known` in both cases.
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
  // One row per provider, with its addresses on separate lines of the same cell.
  for (auto& [provider, addresses] : redirects) rows.push_back({provider, Join(addresses, "\n")});
  message::Print("Required OAuth redirect URLs:");
  PrintTable({"auth provider", "oauth redirect urls"}, std::move(rows), {.rowSeparator = true});
}

}  // namespace

vandrel::Error runListConfigIngress(Env& env, const ConfigIngressOptions& options) {
  if (vandrel::Error err =
          CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) {
    return err;
  }
  IngressTarget target{options.project, options.stage, options.config};
  // Headers only, because one component can yield several rows and appendComponentRows builds
  // them. The view still supplies the warning and failure texts to ListItems.
  ListView<vandrel::IngressComponent> view{
      .columns = {{"component", {}}, {"host", {}}, {"fqdn", {}}, {"port", {}}, {"path", {}}, {"provider", {}},
                  {"auth", {}}, {"allowed ips", {}}, {"sticky", {}}},
      .emptyWarning =
          "No ingresses found for config '" + ConfigName(options.config, options.project, options.stage) + "'",
      .failure = "Failed to get config-ingresses",
      .notFoundIsEmpty = true,
  };
  // Kept in a local because it is used twice: for the component list here and for the details at
  // the end.
  Ingresses read = ReadIngresses(env, target);
  auto [components, err] = ListItems(env, view, ListOf(read, &vandrel::IngressConfiguration::Components_));
  // Ends the command with whatever ListItems reported, before anything is printed and before any
  // details request.
  if (!components) return err;
  std::vector<Row> rows;
  for (const vandrel::IngressComponent& component : *components) appendComponentRows(component, rows);
  PrintTable(HeaderOf(view.columns), std::move(rows));
  // Reached only after components were obtained from `read`, which is what the dereference of its
  // value relies on.
  if (options.details) printIngressDetails(env, target, *read.value);
  return {};
}

void AddConfigIngress(cli::Command& group) {
  AddProjectFlag(configIngressCmd, configIngressOptions.project);
  AddStageFlag(configIngressCmd, configIngressOptions.stage, configIngressOptions.project);
  configIngressCmd.Flags().Bool(&configIngressOptions.details, "show-details", "", false,
                                "also show required DNS records and OAuth redirect URLs");
  group.AddCommand(configIngressCmd);
}

}  // namespace commands::list
