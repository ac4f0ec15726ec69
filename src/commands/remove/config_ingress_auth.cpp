/*
 * Removes an auth provider, picked by name, from the ingress configuration of a stage. The run
 * function checks the names and passes dropProviders to ChangeIngresses, which supplies the
 * configuration to edit. The provider list is taken out, filtered and set back, while ingress
 * entries are not touched. As with the other commands here, the flags are bound to a single
 * options object that must be registered before parsing.
 */
#include <algorithm>

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/remove/config_ingress_auth.hpp"
#include "commands/stage_config.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "operations/stage_config.hpp"

namespace commands::remove {

namespace {

ConfigIngressAuthOptions configIngressAuthOptions;

cli::Command configIngressAuthCmd{{
    .use = "config-ingress-auth <config>",
    .short_help = "Remove auth provider from config",
    .long_help = "Removes an auth provider from existing configuration. Ingress entries and other providers are "
                 "preserved. Make sure no ingress entry references the provider anymore. A new release is required "
                 "for changes to take effect.",
    .example = "  vandrel remove config-ingress-auth my-config -p my-project -s my-stage --name my-auth",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configIngressAuthOptions, runRemoveConfigIngressAuth, &ConfigIngressAuthOptions::config),
    .valid_args_function = StageConfigs(configIngressAuthOptions.project, configIngressAuthOptions.stage),
}};

// Entries that still name a dropped provider are left as they are: the platform decides.
Change dropProviders(vandrel::IngressConfiguration& ingresses, const ConfigIngressAuthOptions& o) {
  std::string config = ConfigName(o.config, o.project, o.stage);
  // The filtering below works on this local list, so the configuration gets the result only
  // through SetLocalAuthProviders.
  vandrel::List<vandrel::AuthProvider> providers = ingresses.GetLocalAuthProviders();
  // remove_if moves the kept providers to the front in their old order and returns where they end.
  // Every match goes, duplicates too: for a, b, a and the name a, b moves to the front and
  // `removed` points at the second slot.
  auto removed = std::remove_if(providers.begin(), providers.end(),
                                [&](const vandrel::AuthProvider& p) { return SameText(p.Name_, o.name); });
  // Nothing was shifted, so no provider matched; returning now leaves the configuration as it was
  // read.
  if (removed == providers.end()) {
    message::Error("Config-Ingress-Auth '" + o.name + "' does not exist in config '" + config + "'");
    return Change::Nothing();
  }
  // remove_if does not shrink the list. Without this erase the leftover slots at the end would be
  // set back as providers; in the example above it cuts the last two.
  providers.erase(removed, providers.end());
  ingresses.SetLocalAuthProviders(std::move(providers));
  return Change::Write(
      {{"Failed to remove config-ingress-auth", operations::kIngressesUnsettled},
       "Config-Ingress-Auth '" + o.name + "' for config '" + config + "' has been removed"});
}

}  // namespace

vandrel::Error runRemoveConfigIngressAuth(Env& env, const ConfigIngressAuthOptions& options) {
  // Checked first, so that a refused target ends the run before ChangeIngresses is entered.
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) return err;
  return ChangeIngresses(env, {options.project, options.stage, options.config}, WithoutIngresses::Report,
                         [&](vandrel::IngressConfiguration& ingresses) { return dropProviders(ingresses, options); });
}

void AddConfigIngressAuth(cli::Command& group) {
  AddProjectFlag(configIngressAuthCmd, configIngressAuthOptions.project);
  AddStageFlag(configIngressAuthCmd, configIngressAuthOptions.stage, configIngressAuthOptions.project);
  configIngressAuthCmd.Flags().String(&configIngressAuthOptions.name, "name", "", "",
                                      "name of the auth provider to be removed");
  configIngressAuthCmd.MarkFlagRequired("name");
  group.AddCommand(configIngressAuthCmd);
}

}  // namespace commands::remove
