/*
 * Switches the active CLI configuration. The command passes its one argument through
 * cliConfigOptions to runUseCliConfig, which normalizes the name, compares it with the active one
 * and looks it up among the stored configurations. Only a known, different name reaches the store
 * and is then written out.
 */
#include "commands/use/cli_config.hpp"

#include "cli/args.hpp"
#include "commands/cli_configs.hpp"
#include "commands/handler.hpp"
#include "completion/completer.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/settings/config_keys.hpp"

namespace commands::use {

namespace {

CliConfigOptions cliConfigOptions;

cli::Command cliConfigCmd{{
    .use = "cli-config <config>",
    .short_help = "Use a cli config",
    .long_help = "Activates an existing cli config.",
    .example = "  vandrel use cli-config my-cli-config",
    .annotations = {{"subcommand", "cli-config"}},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Config,
    .run = Handle(cliConfigOptions, runUseCliConfig, &CliConfigOptions::config),
    .valid_args_function = completion::CompletionFor(completion::CompletionType::CliConfig),
}};

}  // namespace

vandrel::Error runUseCliConfig(Env& env, const CliConfigOptions& options) {
  auto [name, invalid] = NormalizeCliConfigName("<config>", options.config);
  if (invalid) return invalid;
  // This comparison comes before the lookup, so naming the active config again ends here without a
  // write.
  if (name == ActiveCliConfig(env.store)) {
    message::Info("'" + name + "' is already your active config.");
    return {};
  }
  if (!CliConfigs(env.store).contains(name)) {
    message::Error("CLI config '" + name + "' does not exist");
    return {};
  }
  // The store is changed first because WriteCliConfig works from it. A failed write returns before
  // the success line is printed.
  env.store.Set(utils::keys::kActiveConfig, name);
  if (vandrel::Error err = WriteCliConfig(env.store)) return err;
  message::Success("CLI config '" + name + "' has been activated");
  return {};
}

void AddCliConfig(cli::Command& group) { group.AddCommand(cliConfigCmd); }

}  // namespace commands::use
