/*
 * Adds a user to a project with the role of member or owner. The typed name is resolved to a user
 * first, and from then on that user's uid and display name are used. The current members are read
 * only to find out whether the user is among them; the write addresses that single user and does
 * not send the list back.
 */
#include "cli/args.hpp"
#include "cli/completions.hpp"
#include "commands/add/member.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/members.hpp"
#include "commands/target.hpp"
#include "completion/completer.hpp"
#include "flags/role.hpp"
#include "middleware/chain.hpp"
#include "operations/record_edits.hpp"

namespace commands::add {

namespace {

using Members = vandrel::List<vandrel::ProjectMember>;

MemberOptions memberOptions;
// The flag parses into this object, and readRole copies its text into the options before the run
// function needs it.
flags::Role role;

// No candidates: only what to type, and nothing at all once the one argument is there.
cli::Completions memberHint(cli::Command&, const std::vector<std::string>& args, const std::string&) {
  if (args.empty()) return {{std::string(cli::kActiveHelpMarker) + "uid of the member to add to the project"}};
  if (args.size() == 1) return {};
  // Two or more arguments are already typed, which is more than the command accepts.
  return {{std::string(cli::kActiveHelpMarker) +
           "this command does not take any more positional arguments, but you can provide additional flags by "
           "using -(press tab)"}};
}

// Keeps the run function free of the flag type: it sees a plain string, which may be empty.
void readRole(MemberOptions& o, const cli::Command&) {
  o.role = role.String();
}

cli::Command memberCmd{{
    .use = "member <member>",
    .short_help = "Add member to project",
    .long_help = "Adds a member to an existing project for collaboration.",
    .example = "  vandrel add member jane.doe@example.com -p my-project",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(memberOptions, runAddMember, &MemberOptions::member, readRole),
    .valid_args_function = memberHint,
}};

}  // namespace

// Each step needs the one before it: the uid exists only after the user is resolved, and the
// membership test needs that user.
vandrel::Error runAddMember(Env& env, const MemberOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  vandrel::User user;
  if (vandrel::Error err = ResolveMember(env, options.member, user)) return err;
  // The uid becomes part of the request path, so it is the uid that is checked here and not the
  // text that was typed.
  if (vandrel::Error err = CheckPathNames({{"<member>", user.GetUid()}})) return err;
  // Only the exact text "owner" gives true; "member" and an empty role both give false.
  vandrel::RolesRequest roles = operations::MemberRoles(options.role == "owner");
  return ReadModifyWrite(
      env, {.what = "project members"}, [&] { return ReadMembers(env, options.project); },
      [&](Members& members) {
        // Existing members keep their roles: this command only adds.
        if (IsMember(members, user)) {
          // Ends the sequence without a write and hands on the result of WarnAndFail, so a
          // repeated call does not change the roles, even with another --role.
          return Change::Nothing(WarnAndFail("User '" + user.GetName() + "' is already a member of the project '" +
                                             options.project + "'"));
        }
        return Change::Write({{"Failed to add member to project", "the member may have been added"},
                              "'" + user.GetName() + "' has been added to project '" + options.project + "'"});
      },
      [&](Members&&) {
        // The list parameter is unnamed because it is not used: the put names the project and the
        // uid and carries only the roles.
        return env.session.WithClient([&](vandrel::APIClient& client) {
          return client.PipelineAPI
              .PipelineProjectsProjectMembersUserPut(env.ctx, options.project, user.GetUid())
              .RolesRequest(roles)
              .Execute();
        });
      });
}

void AddMember(cli::Command& group) {
  AddProjectFlag(memberCmd, memberOptions.project);
  // Var lets the role object do the parsing instead of storing the raw text.
  memberCmd.Flags().Var(&role, "role", "", "project member role (member, owner)");
  memberCmd.RegisterFlagCompletion("role", completion::CompletionFor(completion::CompletionType::Role));
  group.AddCommand(memberCmd);
}

}  // namespace commands::add
