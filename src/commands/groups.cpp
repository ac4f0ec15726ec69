/*
 * Builds the verb groups of the command line from one static table and hands them to the root
 * command. InitGroups walks the table, makes a command for each row and lets the row's steps
 * attach their subcommands to it. The finished groups wait in a list shared by the functions here
 * until addSubcommands moves them into the root and empties that list. InitGroups therefore has to
 * run before addSubcommands, which adds nothing when the list is empty.
 */
#include "commands/groups.hpp"

#include <memory>
#include <vector>

#include "cli/args.hpp"
#include "commands/add/auto_build.hpp"
#include "commands/add/auto_release.hpp"
#include "commands/add/config_data.hpp"
#include "commands/add/config_identity.hpp"
#include "commands/add/config_ingress.hpp"
#include "commands/add/config_ingress_auth.hpp"
#include "commands/add/member.hpp"
#include "commands/create/access_key.hpp"
#include "commands/create/backup.hpp"
#include "commands/create/pat.hpp"
#include "commands/create/project.hpp"
#include "commands/create/ssh.hpp"
#include "commands/create/stage.hpp"
#include "commands/delete/access_key.hpp"
#include "commands/delete/cli_config.hpp"
#include "commands/delete/config.hpp"
#include "commands/delete/pat.hpp"
#include "commands/delete/project.hpp"
#include "commands/delete/ssh.hpp"
#include "commands/delete/stage.hpp"
#include "commands/disable/access_key.hpp"
#include "commands/enable/access_key.hpp"
#include "commands/list/access_key.hpp"
#include "commands/list/auto_build.hpp"
#include "commands/list/auto_release.hpp"
#include "commands/list/backup.hpp"
#include "commands/list/build.hpp"
#include "commands/list/cli_config.hpp"
#include "commands/list/commits.hpp"
#include "commands/list/component.hpp"
#include "commands/list/config.hpp"
#include "commands/list/config_data.hpp"
#include "commands/list/config_identity.hpp"
#include "commands/list/config_ingress.hpp"
#include "commands/list/config_ingress_auth.hpp"
#include "commands/list/member.hpp"
#include "commands/list/pat.hpp"
#include "commands/list/project.hpp"
#include "commands/list/release.hpp"
#include "commands/list/ssh.hpp"
#include "commands/list/stage.hpp"
#include "commands/list/vulnerabilities.hpp"
#include "commands/logs/build.hpp"
#include "commands/logs/component.hpp"
#include "commands/logs/stage.hpp"
#include "commands/mcp/serve.hpp"
#include "commands/notifications/project.hpp"
#include "commands/push/build.hpp"
#include "commands/push/release.hpp"
#include "commands/remove/auto_build.hpp"
#include "commands/remove/auto_release.hpp"
#include "commands/remove/config_data.hpp"
#include "commands/remove/config_identity.hpp"
#include "commands/remove/config_ingress.hpp"
#include "commands/remove/config_ingress_auth.hpp"
#include "commands/remove/member.hpp"
#include "commands/restart/component.hpp"
#include "commands/restore/backup.hpp"
#include "commands/restore/project.hpp"
#include "commands/restore/stage.hpp"
#include "commands/resume/stage.hpp"
#include "commands/set/cli_config.hpp"
#include "commands/start/component.hpp"
#include "commands/stop/component.hpp"
#include "commands/suspend/stage.hpp"
#include "commands/update/project.hpp"
#include "commands/update/stage.hpp"
#include "commands/use/cli_config.hpp"
#include "commands/validate/manifest.hpp"
#include "internal/version/version.hpp"

namespace commands {

namespace {

using AddSubcommand = void (*)(cli::Command& group);

// One verb group as plain data. The two texts are string literals, so the pointers stay valid for
// the whole run, and the steps are plain function addresses that do nothing until InitGroups calls
// them.
struct GroupRow {
  const char* use;
  const char* shortHelp;
  // The order here is the order in which the subcommands are added to the group.
  std::vector<AddSubcommand> subcommands;  // in file order
};

// A new verb needs only a row here, plus the headers of its subcommands; a new subcommand needs
// only its step in the right row. The row order is the order in which the root receives the
// groups. The steps of "delete" live in namespace del because delete is a C++ keyword and can't
// name a namespace.
const std::vector<GroupRow>& groupTable() {
  // Built on the first call and kept until the process ends, so the returned reference stays
  // valid.
  static const std::vector<GroupRow> table{
      {"add",
       "Add resources",
       {add::AddAutoBuild, add::AddAutoRelease, add::AddConfigData, add::AddConfigIdentity, add::AddConfigIngress,
        add::AddConfigIngressAuth, add::AddMember}},
      {"create",
       "Create new resources",
       {create::AddAccessKey, create::AddBackup, create::AddPat, create::AddProject, create::AddSsh, create::AddStage}},
      {"delete",
       "Delete a resource",
       {del::AddAccessKey, del::AddCliConfig, del::AddConfig, del::AddPat, del::AddProject, del::AddSsh, del::AddStage}},
      {"disable", "Disable resources", {disable::AddAccessKey}},
      {"enable", "Enable resources", {enable::AddAccessKey}},
      {"list",
       "List/get existing resources",
       {list::AddAccessKey, list::AddAutoBuild, list::AddAutoRelease, list::AddBackup, list::AddBuild,
        list::AddCommits, list::AddCliConfig, list::AddComponent, list::AddConfig, list::AddConfigData, list::AddConfigIdentity,
        list::AddConfigIngress, list::AddConfigIngressAuth, list::AddMember, list::AddProject, list::AddPat,
        list::AddRelease, list::AddSsh, list::AddStage, list::AddVulnerabilities}},
      {"logs", "Retrieve logs for resources", {logs::AddBuild, logs::AddComponent, logs::AddStage}},
      {"mcp", "Run Vandrel as a Model Context Protocol (MCP) server", {mcp::AddServe}},
      {"notifications", "Retrieve notifications for resources", {notifications::AddProject}},
      {"push", "Push/publish new resources", {push::AddBuild, push::AddRelease}},
      {"remove",
       "Remove resources",
       {remove::AddAutoBuild, remove::AddAutoRelease, remove::AddConfigData, remove::AddConfigIdentity,
        remove::AddConfigIngress, remove::AddConfigIngressAuth, remove::AddMember}},
      {"restart", "Restart resources", {restart::AddComponent}},
      {"restore",
       "Restore archived resources or from backups",
       {restore::AddBackup, restore::AddProject, restore::AddStage}},
      {"resume", "Resume resources", {resume::AddStage}},
      {"set", "Set resources", {set::AddCliConfig}},
      {"start", "Start resources", {start::AddComponent}},
      {"stop", "Stop resources", {stop::AddComponent}},
      {"suspend", "Suspend resources", {suspend::AddStage}},
      {"update", "Update resources", {update::AddProject, update::AddStage}},
      {"use", "Use resources", {use::AddCliConfig}},
      {"validate", "Validate resources", {validate::AddManifest}},
  };
  return table;
}

// The one group with a long help.
std::string mcpLongHelp() {
  // This text is put together while InitGroups runs, so the download site is asked for then and
  // not during static initialization.
  return "EXPERIMENTAL: This command exposes the Vandrel platform's operations as MCP tools, so that agents "
         "(Claude, Cursor, VS Code, ...) can drive the platform through the same API that the command line uses.\n"
         "\n"
         "Works best with the Vandrel Skills.\n"
         "You can download from here: " +
         version::DownloadSite() + "/ai/agent-skills";
}

// Holds the groups between InitGroups and addSubcommands. The vector owns pointers, so when it
// grows it moves the pointers and a command keeps its address, with the subcommands already
// attached to it.
std::vector<std::unique_ptr<cli::Command>>& groups() {
  static std::vector<std::unique_ptr<cli::Command>> made;
  return made;
}

}  // namespace

void InitGroups() {
  // Dropping groups left from an earlier call keeps a verb from standing in the list twice.
  groups().clear();
  for (const GroupRow& row : groupTable()) {
    // A group runs nothing of its own but shows its help, so a word that names none of its
    // subcommands is answered with the list of those that exist.
    auto group = std::make_unique<cli::Command>(
        cli::CommandInfo{.use = row.use, .short_help = row.shortHelp, .run = cli::ShowHelp});
    // The match is on the verb itself, so renaming the "mcp" row without changing this line would
    // silently leave the group without its long help.
    if (group->use == "mcp") group->long_help = mcpLongHelp();
    // For example, "list foo" with an unknown foo has one word after the verb, meets this rule and
    // is answered by ShowHelp, while a bare "list" has none and doesn't meet it.
    group->args = cli::MinimumNArgs{1};
    // Each step gets the group under construction and adds its own command to it. For the "logs"
    // row that means three calls, for build, component and stage, all on the same group;
    // list::AddBuild, as one case, first registers the project flag and then adds its command.
    for (AddSubcommand add : row.subcommands) add(*group);
    // Ownership passes to the list only once the group is complete, so the list never holds a
    // half-built group.
    groups().push_back(std::move(group));
  }
}

// Transfers the groups to the root in table order. It can do so only once per InitGroups, because
// the pointers are moved out.
void addSubcommands(cli::Command& root) {
  for (auto& group : groups()) root.AddCommand(std::move(group));
  // The moves leave only null pointers behind; clearing them means a second call loops over
  // nothing instead of handing nulls to the root.
  groups().clear();
}

}  // namespace commands
