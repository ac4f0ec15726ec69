/*
 * Adds or updates the ingress entry of one component in a stage configuration, then prints what
 * has to be set up outside the platform. A hook copies --port and --sticky into the options only
 * when they were typed, and the new entry in turn carries only what the options hold. The edit
 * callback places the entry and keeps a copy of the edited configuration. That copy and the entry
 * are the input for the hints, which follow a successful change only.
 */
#include <algorithm>

#include "cli/args.hpp"
#include "commands/add/config_ingress.hpp"
#include "commands/handler.hpp"
#include "commands/stage_config.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "operations/record_edits.hpp"
#include "operations/stage_config.hpp"

namespace commands::add {

namespace {

using Entry = vandrel::IngressComponentConfiguration;

// Shared by the flags, the completion and the run handler; defined before the command because the
// command's initializer refers to it.
ConfigIngressOptions configIngressOptions;
// Bound to --port and --sticky; the options hold them only when given on the command line.
std::int32_t port = 0;
bool sticky = false;

// Separates "not given" from "given with the default value". With "--port 0" the option holds 0,
// without --port it holds nothing, although `port` is 0 both times. Likewise "--sticky=false"
// gives an optional that holds false.
void readGivenIngressFlags(ConfigIngressOptions& o, const cli::Command& command) {
  // Cleared first, so that the options reflect this command line alone and not an earlier value.
  o.port.reset();
  o.sticky.reset();
  // The lookup result is used without a test, so AddConfigIngress must have registered both flags
  // under exactly these names before the command runs.
  if (command.LookupFlag("port")->Changed()) o.port = port;
  if (command.LookupFlag("sticky")->Changed()) o.sticky = sticky;
}

cli::Command configIngressCmd{{
    .use = "config-ingress <config>",
    .short_help = "Add ingress configuration to component",
    .long_help = "Adds (or updates) an ingress entry for a single component in an existing configuration. If the "
                 "component already has an ingress entry with the same host, fqdn and path, that entry will be "
                 "updated; otherwise a new entry is added, so a component can be exposed under multiple hosts or "
                 "paths. Other entries, components and auth providers are preserved.\n"
                 "At least --host or --fqdn must be specified. A new release is required for changes to take effect.",
    .example = "  vandrel add config-ingress my-config -p my-project -s my-stage --component my-component --port 8080 "
               "--fqdn www.example.com\n"
               "  vandrel add config-ingress my-config -p my-project -s my-stage --component my-component --port 8080 "
               "--host my-host --path /api\n"
               "  vandrel add config-ingress my-config -p my-project -s my-stage --component my-component --port 8080 "
               "--host my-host --auth-provider my-auth --allowed-ip 10.0.0.0/8",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configIngressOptions, runAddConfigIngress, &ConfigIngressOptions::config, readGivenIngressFlags),
    .valid_args_function = StageConfigs(configIngressOptions.project, configIngressOptions.stage),
}};

// Fields that were not given stay unset in the entry instead of being set to an empty text or
// list.
Entry newEntry(const ConfigIngressOptions& o) {
  Entry entry;
  // Tests whether a port is present, not whether it is nonzero: an explicit 0 is set.
  if (o.port) entry.SetPort(*o.port);
  if (!o.provider.empty()) entry.SetProvider(o.provider);
  if (!o.authProvider.empty()) entry.SetAuthProvider(o.authProvider);
  if (!o.allowedIps.empty()) entry.SetAllowedIps(o.allowedIps);
  if (!o.host.empty()) entry.SetHost(o.host);
  if (!o.fqdn.empty()) entry.SetFqdn(o.fqdn);
  if (!o.path.empty()) entry.SetPath(o.path);
  // An optional holding false still tests true here, so "--sticky=false" reaches the entry as
  // false.
  if (o.sticky) entry.SetSticky(*o.sticky);
  return entry;
}

// What the platform says the entry needs outside: a DNS record, redirect addresses.
void printIngressSetupHints(Env& env, const ConfigIngressOptions& o, const vandrel::IngressConfiguration& written,
                            const Entry& entry) {
  // Asks with the entry and with the whole configuration it now belongs to. Without an answer the
  // hints are left out silently: the change itself is already done, and this function has no way
  // to turn it into a failure.
  std::optional<api::IngressComponentOptions> answer =
      EntrySetup(env, {o.project, o.stage, o.config}, o.component, entry, written);
  if (!answer) return;
  if (answer->Dns) {
    message::Info("Required DNS record:", answer->Dns->Type, answer->Dns->Name, "->", answer->Dns->Value);
  }
  // Both tests are needed: the first guards the access, the second avoids a heading with no
  // addresses below it.
  if (answer->Oidc && !answer->Oidc->OauthRedirectUrls.empty()) {
    message::Info("OAuth redirect URLs to register at the identity provider:");
    for (const std::string& url : answer->Oidc->OauthRedirectUrls) message::Info("  " + url);
  }
}

}  // namespace

// The entry is built before the configuration is touched, because both the edit callback and the
// later hints use it.
vandrel::Error runAddConfigIngress(Env& env, const ConfigIngressOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) return err;
  Entry entry = newEntry(options);
  // Filled only by the edit callback, so it is still empty below if no edit took place.
  std::optional<vandrel::IngressConfiguration> written;
  vandrel::Error err = ChangeIngresses(
      env, {options.project, options.stage, options.config}, WithoutIngresses::StartEmpty,
      [&](vandrel::IngressConfiguration& ingresses) {
        // `entry` is passed without a move since the hints need it afterwards.
        bool updated = operations::SetIngressEntry(ingresses, options.component, entry);
        // Has to follow SetIngressEntry: copied any earlier, it would lack the new entry and the
        // hints would be asked for the old state. The assignment also replaces any previous copy
        // if the callback runs again.
        written = ingresses;
        return Change::Write({{"Failed to add config-ingress", operations::kIngressesUnsettled},
                              "Config-Ingress entry for component '" + options.component + "' in config '" +
                                  ConfigName(options.config, options.project, options.stage) + "' has been " +
                                  (updated ? "updated" : "added")});
      });
  // `err` is returned for all four cases. It carries the failure if there was one and is empty
  // otherwise, so json and yaml output end here as a success without hints.
  if (err || !written || env.output == "json" || env.output == "yaml") return err;
  printIngressSetupHints(env, options, *written, entry);
  return {};
}

void AddConfigIngress(cli::Command& group) {
  AddProjectFlag(configIngressCmd, configIngressOptions.project);
  AddStageFlag(configIngressCmd, configIngressOptions.stage, configIngressOptions.project);
  cli::FlagSet& flags = configIngressCmd.Flags();
  flags.String(&configIngressOptions.component, "component", "", "", "name of the component to expose");
  // The run function uses the component name unchecked and relies on this mark.
  configIngressCmd.MarkFlagRequired("component");
  configIngressCmd.RegisterFlagCompletion(
      "component", InTypedConfig(completion::CompletionType::IngressComponent, configIngressOptions.project,
                                 configIngressOptions.stage));
  // Bound to the file-level variable and not to the options, whose port is an optional. The
  // default 0 never reaches the entry, because readGivenIngressFlags copies the value only when
  // the flag was typed.
  flags.Int32(&port, "port", "", 0, "container port to route traffic to");
  flags.String(&configIngressOptions.host, "host", "", "",
               "host name that will be prepended to a system provided fully qualified domain");
  flags.String(&configIngressOptions.fqdn, "fqdn", "", "",
               "fully qualified name of a custom domain this ingress will be online on, e.g. www.example.com");
  flags.String(&configIngressOptions.path, "path", "", "",
               "traffic is routed to this ingress only if path prefix matches, defaults to '/'");
  flags.String(&configIngressOptions.provider, "provider", "", "",
               "name of an ingress provider, the network to deploy to");
  flags.String(&configIngressOptions.authProvider, "auth-provider", "", "",
               "name of an auth provider to protect this ingress with");
  flags.StringSlice(&configIngressOptions.allowedIps, "allowed-ip", "", {},
                    "restrict access to specific IPs or CIDRs, i.e '--allowed-ip 10.0.0.0/8 --allowed-ip 192.168.1.1'");
  flags.Bool(&sticky, "sticky", "", false, "keep client connections sticky (session affinity)");
  group.AddCommand(configIngressCmd);
}

}  // namespace commands::add
