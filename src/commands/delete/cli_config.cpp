/*
 * Removes a named CLI configuration from the store, with no API call in the handler.
 * runDeleteCliConfig normalises the name first and uses that form throughout, then refuses the
 * active config, then an unknown one, and only after that changes and writes the store.
 */
#include "commands/delete/cli_config.hpp"

#include "cli/args.hpp"
#include "commands/cli_configs.hpp"
#include "commands/handler.hpp"
#include "completion/completer.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"

namespace commands::del {

namespace {

CliConfigOptions cliConfigOptions;

cli::Command cliConfigCmd{{
    .use = "cli-config <config>",
    .short_help = "Delete a CLI config",
    .long_help = "Deletes an existing CLI config.",
    .example = "  vandrel delete cli-config my-cli-config",
    .annotations = {{"subcommand", "cli-config"}},
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Config,
    .run = Handle(cliConfigOptions, runDeleteCliConfig, &CliConfigOptions::config),
    .valid_args_function = completion::CompletionFor(completion::CompletionType::CliConfig),
}};

}  // namespace

vandrel::Error runDeleteCliConfig(Env& env, const CliConfigOptions& options) {
  auto [name, invalid] = NormalizeCliConfigName("<config>", options.config);
  if (invalid) return invalid;
  // This refusal and the next one print a message and return an empty error, leaving the store
  // untouched.
  if (name == ActiveCliConfig(env.store)) {
    message::Error("'" + name + "' is currently your active config. Please activate another config before deleting.");
    return {};
  }
  if (!CliConfigs(env.store).contains(name)) {
    message::Warning("CLI config '" + name + "' does not exist");
    return {};
  }
  // Null under the config's key stands for its removal; WriteCliConfig has to follow, and success
  // is reported only once that returns no error.
  env.store.Set(CliConfigKey(name), nullptr);
  if (vandrel::Error err = WriteCliConfig(env.store)) return err;
  message::Success("CLI config '" + name + "' has been deleted");
  return {};
}

void AddCliConfig(cli::Command& group) { group.AddCommand(cliConfigCmd); }

}  // namespace commands::del
