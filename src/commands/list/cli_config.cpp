/*
 * Reads the configurations from the store in `env` and shows them in one of two forms. The raw
 * printer gets them first, and if it prints, the command is over. Otherwise each configuration
 * becomes a table row, the active one is marked in its name cell, and the rows are sorted by that
 * cell before the table is printed.
 */
#include "commands/list/cli_config.hpp"

#include <algorithm>
#include <vector>

#include "commands/cells.hpp"
#include "commands/cli_configs.hpp"
#include "commands/handler.hpp"
#include "message/table.hpp"
#include "middleware/chain.hpp"
#include "utils/raw_printer.hpp"
#include "utils/settings/config_keys.hpp"

namespace commands::list {

namespace {

using nlohmann::json;

CliConfigOptions cliConfigOptions;

cli::Command cliConfigCmd{{
    .use = "cli-config",
    .short_help = "List CLI configs",
    .long_help = "Lists all available CLI configurations.",
    .example = "  vandrel list cli-config",
    .aliases = {"cli-configs"},
    .annotations = {{"subcommand", "cli-config"}},
    .pre_run = middleware::Config,
    .run = Handle(cliConfigOptions, runListCliConfig),
}};

}  // namespace

vandrel::Error runListCliConfig(Env& env, const CliConfigOptions&) {
  json configs = CliConfigs(env.store);
  // Raw output carries the configurations as read, without the marker or the sorting below, and
  // its own error becomes the command's result.
  if (utils::RawOutput raw = utils::NewRawPrinter().WithContent(configs).WithType(env.output).Print(); raw.printed) {
    return raw.err;
  }
  const std::string active = ActiveCliConfig(env.store);
  std::vector<std::vector<message::Cell>> rows;
  for (const auto& [name, entry] : configs.items()) {
    std::string project = CliConfigField(entry, utils::keys::kDefaultProject);
    // The marker is part of the cell's text, and the sort below depends on that. An empty default
    // project shows as a gray dash, so the cell is not blank.
    rows.push_back({name == active ? Green("* " + name) : name, CliConfigField(entry, utils::keys::kEndpoint),
                    project.empty() ? Gray("-") : project});
  }
  // By the name cell as shown, in byte order: the active row's "* " sorts before names that begin
  // with a letter or a digit.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0].Text() < b[0].Text(); });
  message::NewTableBuilder()
      .WithHeader({"name", "endpoint", "default-project"})
      .WithContent(std::move(rows))
      .WithRowSeperator()
      .Print();
  return {};
}

void AddCliConfig(cli::Command& group) { group.AddCommand(cliConfigCmd); }

}  // namespace commands::list
