#include "commands/groups.hpp"

#include <memory>
#include <vector>

#include "cli/args.hpp"
#include "commands/list/component.hpp"
#include "commands/list/stage.hpp"
#include "commands/mcp/serve.hpp"
#include "internal/version/version.hpp"

namespace commands {

namespace {

using AddSubcommand = void (*)(cli::Command& group);

struct GroupRow {
  const char* use;
  const char* shortHelp;
  std::vector<AddSubcommand> subcommands;  // in file order
};

const std::vector<GroupRow>& groupTable() {
  static const std::vector<GroupRow> table{
      {"add", "Add resources", {}},
      {"create", "Create new resources", {}},
      {"delete", "Delete a resource", {}},
      {"disable", "Disable resources", {}},
      {"enable", "Enable resources", {}},
      {"list", "List/get existing resources", {list::AddComponent, list::AddStage}},
      {"logs", "Retrieve logs for resources", {}},
      {"mcp", "Run Vandrel as a Model Context Protocol (MCP) server", {mcp::AddServe}},
      {"notifications", "Retrieve notifications for resources", {}},
      {"push", "Push/publish new resources", {}},
      {"remove", "Remove resources", {}},
      {"restart", "Restart resources", {}},
      {"restore", "Restore archived resources or from backups", {}},
      {"resume", "Resume resources", {}},
      {"set", "Set resources", {}},
      {"start", "Start resources", {}},
      {"stop", "Stop resources", {}},
      {"suspend", "Suspend resources", {}},
      {"update", "Update resources", {}},
      {"use", "Use resources", {}},
      {"validate", "Validate resources", {}},
  };
  return table;
}

// The one group with a long help.
std::string mcpLongHelp() {
  return "EXPERIMENTAL: This command exposes the Vandrel platform's operations as MCP tools, so that agents "
         "(Claude, Cursor, VS Code, ...) can drive the platform through the same API that the command line uses.\n"
         "\n"
         "Works best with the Vandrel Skills.\n"
         "You can download from here: " +
         version::DownloadSite() + "/ai/agent-skills";
}

std::vector<std::unique_ptr<cli::Command>>& groups() {
  static std::vector<std::unique_ptr<cli::Command>> made;
  return made;
}

}  // namespace

void InitGroups() {
  groups().clear();
  for (const GroupRow& row : groupTable()) {
    // A group runs nothing of its own but shows its help, so a word that names none of its
    // subcommands is answered with the list of those that exist.
    auto group = std::make_unique<cli::Command>(
        cli::CommandInfo{.use = row.use, .short_help = row.shortHelp, .run = cli::ShowHelp});
    if (group->use == "mcp") group->long_help = mcpLongHelp();
    group->args = cli::MinimumNArgs{1};
    for (AddSubcommand add : row.subcommands) add(*group);
    groups().push_back(std::move(group));
  }
}

void addSubcommands(cli::Command& root) {
  for (auto& group : groups()) root.AddCommand(std::move(group));
  groups().clear();
}

}  // namespace commands
