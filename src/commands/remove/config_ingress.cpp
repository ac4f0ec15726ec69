/*
 * Removes the ingress entries of one component from a stage configuration, all of them or just
 * those that fit the given filters. Filter flags land in plain strings first, and readGivenFilters
 * turns them into optionals in the options before the run function sees them. The run function
 * checks the names, then lets ChangeIngresses call dropEntries, whose result says whether there is
 * something to write.
 */
#include <algorithm>

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/remove/config_ingress.hpp"
#include "commands/stage_config.hpp"
#include "commands/target.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "operations/record_edits.hpp"
#include "operations/stage_config.hpp"

namespace commands::remove {

namespace {

ConfigIngressOptions configIngressOptions;
// Bound to the filter flags; the options hold them only when given on the command line.
std::string host, fqdn, path;

// Handle gets this as its last argument, to complete the options from the parsed command. It asks
// whether a flag was given, not whether its value is empty: `--host ""` yields a filter holding an
// empty string, while leaving --host out yields nullopt.
void readGivenFilters(ConfigIngressOptions& o, const cli::Command& command) {
  auto given = [&](const char* name, const std::string& value) -> std::optional<std::string> {
    // The lookup result is used without a null test, so each name passed to `given` must be one
    // that AddConfigIngress registers.
    if (command.LookupFlag(name)->Changed()) return value;
    return std::nullopt;
  };
  o.host = given("host", host);
  o.fqdn = given("fqdn", fqdn);
  o.path = given("path", path);
}

cli::Command configIngressCmd{{
    .use = "config-ingress <config>",
    .short_help = "Remove ingress from component",
    .long_help = "Removes ingress entries of a single component from existing configuration. By default all entries "
                 "of the component are removed. If any of --host, --fqdn or --path is provided, only entries "
                 "matching all provided flags are removed. Other components and auth providers are preserved. A new "
                 "release is required for changes to take effect.",
    .example = "  vandrel remove config-ingress my-config -p my-project -s my-stage --component my-component\n"
               "  vandrel remove config-ingress my-config -p my-project -s my-stage --component my-component --host "
               "my-host --path /api",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(configIngressOptions, runRemoveConfigIngress, &ConfigIngressOptions::config, readGivenFilters),
    .valid_args_function = StageConfigs(configIngressOptions.project, configIngressOptions.stage),
}};

Change dropEntries(vandrel::IngressConfiguration& ingresses, const ConfigIngressOptions& o) {
  std::string config = ConfigName(o.config, o.project, o.stage);
  // The three filters share one type, so swapping them would still compile; keep the order host,
  // fqdn, path. With `--host my-host --path /api` they are my-host, nullopt and /api.
  switch (operations::DropIngressEntries(ingresses, o.component, {o.host, o.fqdn, o.path})) {
    case operations::IngressDrop::NoComponent:
      message::Error("Config-Ingress for component '" + o.component + "' does not exist in config '" + config + "'");
      return Change::Nothing();
    // The component has entries, but none fits the filters; a separate message tells the user to
    // look at the flags and not at the component name.
    case operations::IngressDrop::NoMatch:
      message::Error("No matching Config-Ingress entry for component '" + o.component + "' in config '" + config +
                     "'");
      return Change::Nothing();
    // Only this case goes on to the write below, as the other two have already returned.
    case operations::IngressDrop::Dropped:
      break;
  }
  return Change::Write({{"Failed to remove config-ingress", operations::kIngressesUnsettled},
                        "Config-Ingress for component '" + o.component + "' in config '" + config +
                            "' has been removed"});
}

}  // namespace

vandrel::Error runRemoveConfigIngress(Env& env, const ConfigIngressOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}, {"<config>", options.config}})) return err;
  // The lambda edits the configuration in place through the reference, and its returned Change
  // carries the decision and the messages.
  return ChangeIngresses(env, {options.project, options.stage, options.config}, WithoutIngresses::Report,
                         [&](vandrel::IngressConfiguration& ingresses) { return dropEntries(ingresses, options); });
}

void AddConfigIngress(cli::Command& group) {
  AddProjectFlag(configIngressCmd, configIngressOptions.project);
  AddStageFlag(configIngressCmd, configIngressOptions.stage, configIngressOptions.project);
  cli::FlagSet& flags = configIngressCmd.Flags();
  flags.String(&configIngressOptions.component, "component", "", "",
               "name of the component whose ingress entry to remove");
  // Required because the component selects what may be removed at all; the filters merely narrow
  // that choice.
  configIngressCmd.MarkFlagRequired("component");
  configIngressCmd.RegisterFlagCompletion(
      "component", StageComponents(configIngressOptions.project, configIngressOptions.stage));
  flags.String(&host, "host", "", "", "only remove entries with this host name");
  flags.String(&fqdn, "fqdn", "", "", "only remove entries with this fully qualified domain name");
  flags.String(&path, "path", "", "", "only remove entries with this path prefix");
  group.AddCommand(configIngressCmd);
}

}  // namespace commands::remove
