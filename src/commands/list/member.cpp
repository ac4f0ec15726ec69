/*
 * Prints a table of a project's members and their roles. AddMember binds the project flag and adds
 * the command to its group; a run then goes to runListMember, which reads the member entries, asks
 * for the user of each entry in a separate request, sorts the users by name and builds the rows.
 * Names come from those lookups, while roles are matched back to the entries by uid in roleCell.
 */
#include "commands/list/member.hpp"

#include <algorithm>

#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "utils/response.hpp"
#include "vandrel/api_default.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

// For every member entry of the user, in member order, what the entry makes the user.
std::string roleCell(const vandrel::List<vandrel::ProjectMember>& members, const vandrel::User& user) {
  // A user with two entries, the first with the owner role and the second without, gets "owner,
  // member", and that same text in both of their rows.
  std::vector<std::string> roles;
  for (const vandrel::ProjectMember& member : members) {
    if (member.GetUser() != user.GetUid()) continue;
    const auto& given = member.GetRoles();
    // Other role names are not shown: a list without "owner" counts as "member", an empty list
    // too.
    roles.push_back(std::find(given.begin(), given.end(), "owner") != given.end() ? "owner" : "member");
  }
  return Join(roles, ", ");
}

MemberOptions memberOptions;

cli::Command memberCmd{{
    .use = "member",
    .short_help = "List members",
    .long_help = "Lists project members.",
    .example = "  vandrel list member -p my-project",
    .aliases = {"members"},
    .pre_run = middleware::Chain,
    .run = Handle(memberOptions, runListMember),
}};

}  // namespace

vandrel::Error runListMember(Env& env, const MemberOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  ListView<vandrel::ProjectMember> listed{.failure = "Failed to get members"};
  auto [members, err] = ListItems(env, listed, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectMembersGet(env.ctx, options.project).Execute();
  }));
  // Without a list the command ends here with err as its result, before a single user is looked
  // up.
  if (!members) return err;
  // One lookup per entry, without a cache: a user listed twice is two records and two rows.
  vandrel::List<vandrel::User> users;
  for (const vandrel::ProjectMember& member : *members) {
    auto [user, response, failed] = env.session.WithClient([&](vandrel::APIClient& client) {
      return client.DefaultAPI.UsersUserGet(env.ctx, member.GetUser()).Execute();
    });
    // The first failed lookup ends the command, so no partial table is printed.
    if (vandrel::Error reported = utils::PrintResponse(response, failed, "Failed to get user")) return reported;
    // An entry whose lookup succeeds but brings no user gets no row.
    if (user) users.push_back(std::move(*user));
  }
  SortByName(users, [](const vandrel::User& u) -> const std::string& { return u.GetName(); });
  std::vector<Row> rows;
  for (const vandrel::User& user : users) rows.push_back({user.GetName(), roleCell(*members, user)});
  PrintTable({"member", "role"}, std::move(rows));
  return {};
}

void AddMember(cli::Command& group) {
  AddProjectFlag(memberCmd, memberOptions.project, "name of project");
  group.AddCommand(memberCmd);
}

}  // namespace commands::list
