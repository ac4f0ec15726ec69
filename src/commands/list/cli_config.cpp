#include "commands/list/cli_config.hpp"

#include <algorithm>
#include <vector>

#include "commands/cli_configs.hpp"
#include "commands/colors.hpp"
#include "commands/handler.hpp"
#include "message/table.hpp"
#include "middleware/chain.hpp"
#include "utils/config_keys.hpp"
#include "utils/raw_printer.hpp"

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

// A hand-edited entry may be no object or lack a field: its cells are then empty.
std::string text(const json& entry, const char* field) {
  if (!entry.is_object()) return "";
  auto it = entry.find(field);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

vandrel::Error runListCliConfig(Env& env, const CliConfigOptions&) {
  json configs = CliConfigs(env.store);
  if (utils::RawOutput raw = utils::NewRawPrinter().WithContent(configs).WithType(env.output).Print(); raw.printed) {
    return raw.err;
  }
  const std::string active = ActiveCliConfig(env.store);
  struct Entry {
    bool active;
    std::string name;
    std::vector<message::Cell> row;
  };
  std::vector<Entry> entries;
  for (const auto& [name, entry] : configs.items()) {
    std::string project = text(entry, utils::keys::kDefaultProject);
    bool isActive = name == active;
    entries.push_back({isActive, name,
                       {isActive ? Green("* " + name) : name, text(entry, utils::keys::kEndpoint),
                        project.empty() ? Gray("-") : project}});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.active != b.active) return a.active;
    return a.name < b.name;
  });
  std::vector<std::vector<message::Cell>> rows;
  for (Entry& entry : entries) rows.push_back(std::move(entry.row));
  message::NewTableBuilder()
      .WithHeader({"name", "endpoint", "default-project"})
      .WithContent(std::move(rows))
      .WithRowSeperator()
      .Print();
  return {};
}

void AddCliConfig(cli::Command& group) { group.AddCommand(cliConfigCmd); }

}  // namespace commands::list
