/*
 * Creates or updates one named client configuration in the settings store and then writes the
 * configuration out. runSetCliConfig settles the name and looks it up: a missing, empty or
 * non-object entry goes to createConfig, any other to updateConfig. Both change env.store first
 * and call WriteCliConfig afterwards, and they report success only when that returns no error. The
 * flags fill a single options object shared with the command's handler.
 */
#include "commands/set/cli_config.hpp"

#include "commands/cli_configs.hpp"
#include "commands/handler.hpp"
#include "completion/completer.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/settings/config_keys.hpp"
#include "vandrel/json_writer.hpp"

namespace commands::set {

namespace {

using nlohmann::json;
namespace keys = utils::keys;

CliConfigOptions cliConfigOptions;

// An empty defaultProject can't tell an omitted flag from --default-project "", so whether the
// flag was typed is kept apart. updateConfig clears the project only in the second case.
void readGivenDefaultProject(CliConfigOptions& options, const cli::Command& command) {
  options.defaultProjectGiven = command.LookupFlag("default-project")->Changed();
}

cli::Command cliConfigCmd{{
    .use = "cli-config",
    .short_help = "Set CLI config",
    .long_help = "Adds or sets a client side configuration for the CLI.\n"
                 "\n"
                 "If provided configuration name does not exist, it will be created.\n"
                 "If configuration name is not provided, the current active configuration will be updated.",
    .example = "  vandrel set cli-config --config my-config --default-project my-project --endpoint "
               "https://api.vandrel.example/v1",
    .annotations = {{"subcommand", "cli-config"}},
    .pre_run = middleware::Config,
    .run = Handle(cliConfigOptions, runSetCliConfig, {}, readGivenDefaultProject),
}};

vandrel::Error createConfig(Env& env, const CliConfigOptions& options, const json& configs, const std::string& name) {
  std::string endpoint = options.endpoint;
  const std::string activeName = ActiveCliConfig(env.store);
  // An active name without an entry yields an empty object, which counts as nothing active. With
  // "a" active but only "b" stored, creating "c" makes "c" the active configuration.
  json current = configs.value(activeName, json::object());
  if (!current.is_object() || current.empty()) {
    // Nothing is active yet, so the first configuration becomes the active one.
    env.store.Set(keys::kActiveConfig, name);
  } else if (endpoint.empty()) {
    // With a configuration active, the new one takes over its endpoint when none was typed, and
    // the active name stays as it was.
    endpoint = CliConfigField(current, keys::kEndpoint);
    if (!endpoint.empty()) message::Warning("API endpoint cannot be empty, keeping the existing one:", endpoint);
  }
  json created = {{keys::kEndpoint, endpoint}};
  // The key is left out rather than stored empty: a new configuration has no default project for
  // --default-project "" to clear.
  if (!options.defaultProject.empty()) created[keys::kDefaultProject] = options.defaultProject;
  env.store.Set(CliConfigKey(name), std::move(created));
  if (vandrel::Error err = WriteCliConfig(env.store)) return err;
  message::Success("CLI config '" + name + "' has been created");
  return {};
}

vandrel::Error updateConfig(Env& env, const CliConfigOptions& options, const std::string& name) {
  bool resetProject = options.defaultProjectGiven && options.defaultProject.empty();
  if (options.defaultProject.empty() && !resetProject && options.endpoint.empty()) {
    message::Warning("Nothing changed. Everything is hunky dory.");
    return {};
  }
  if (!options.defaultProject.empty() || resetProject) {
    // On a reset defaultProject is empty, so this same call stores "" over the old project.
    env.store.Set(CliConfigKey(name, keys::kDefaultProject), options.defaultProject);
  }
  // An empty endpoint keeps the stored one; unlike the default project, it can't be cleared here.
  if (!options.endpoint.empty()) env.store.Set(CliConfigKey(name, keys::kEndpoint), options.endpoint);
  if (vandrel::Error err = WriteCliConfig(env.store)) return err;
  message::Success("CLI config '" + name + "' has been updated");
  return {};
}

}  // namespace

vandrel::Error runSetCliConfig(Env& env, const CliConfigOptions& options) {
  json configs = CliConfigs(env.store);
  // Without a name the active configuration is meant, which is created when it does not exist.
  std::string typed = options.config.empty() ? env.store.GetString(keys::kActiveConfig) : options.config;
  // From here on the normalised name counts, not the typed one: the lookup, the store keys and the
  // messages must agree on it.
  auto [name, invalid] = NormalizeCliConfigName(options.config.empty() ? "active_config" : "--config", typed);
  if (invalid) return invalid;
  message::Debug("CLI config '" + name + "':", vandrel::WriteJson(configs.value(name, json::object())).value);
  auto existing = configs.find(name);
  if (existing == configs.end() || !existing->is_object() || existing->empty()) {
    return createConfig(env, options, configs, name);
  }
  return updateConfig(env, options, name);
}

void AddCliConfig(cli::Command& group) {
  cli::FlagSet& flags = cliConfigCmd.Flags();
  flags.String(&cliConfigOptions.config, "config", "", "", "name of the new or an existing CLI configuration");
  flags.String(&cliConfigOptions.defaultProject, "default-project", "", "",
               "name of your project to use as a default for all subsequent commands");
  flags.String(&cliConfigOptions.endpoint, "endpoint", "", "",
               "Vandrel API endpoint URI, like: https://api.vandrel.example/v1");
  cliConfigCmd.RegisterFlagCompletion("config", completion::CompletionFor(completion::CompletionType::CliConfig));
  cliConfigCmd.RegisterFlagCompletion("default-project",
                                            completion::CompletionFor(completion::CompletionType::Project));
  group.AddCommand(cliConfigCmd);
}

}  // namespace commands::set
