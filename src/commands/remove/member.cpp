/*
 * Removes a user from a project with a delete request for that one user. The argument is first
 * resolved to a user record, whose id goes into the request and whose name goes into the messages.
 * ReadModifyWrite then reads the members, and the delete is meant only for a user found among
 * them.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/members.hpp"
#include "commands/remove/member.hpp"
#include "commands/target.hpp"
#include "completion/completer.hpp"
#include "message/printers.hpp"
#include "middleware/chain.hpp"
#include "utils/response.hpp"

namespace commands::remove {

namespace {

using Members = vandrel::List<vandrel::ProjectMember>;

MemberOptions memberOptions;

cli::Command memberCmd{{
    .use = "member <member>",
    .short_help = "Remove member from project",
    .long_help = "Removes a member from a project.",
    .example = "  vandrel remove member jane.doe@example.com -p my-project",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(memberOptions, runRemoveMember, &MemberOptions::member),
    .valid_args_function = completion::CompletionFor(completion::CompletionType::Member,
                                                     [] {
                                                       // Built when the shell asks, so it sees the project
                                                       // given with -p on the line being completed.
                                                       completion::completion of;
                                                       of.Project = memberOptions.project;
                                                       return of;
                                                     }),
}};

}  // namespace

vandrel::Error runRemoveMember(Env& env, const MemberOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  vandrel::User user;
  if (vandrel::Error err = ResolveMember(env, options.member, user)) return err;
  // The check is on the resolved id and not on the typed argument, because the id is what becomes
  // part of the delete path.
  if (vandrel::Error err = CheckPathNames({{"<member>", user.GetUid()}})) return err;
  std::string removed = "'" + user.GetName() + "' has been removed from project '" + options.project + "'";
  // No raw output: the success line stands whatever --output says.
  Env plain = env;
  // Set on a copy, so the caller's output setting stays as it was.
  plain.output = "table";
  return ReadModifyWrite(
      plain, {.what = "members"}, [&] { return ReadMembers(env, options.project); },
      [&](Members& members) {
        // Someone who can be resolved may still not belong to this project. Here Change::Nothing
        // carries a failure, so the run reports an error instead of passing for a removal.
        if (!IsMember(members, user)) {
          return Change::Nothing(WarnAndFail("User '" + user.GetName() + "' is not a member of the project '" +
                                             options.project + "'"));
        }
        return Change::Write({{"Failed to remove member", "the member may have been removed"}, removed});
      },
      [&](Members&&) {
        // The member list is ignored: the request names one user, so the other members are never
        // sent back.
        return env.session.WithClient([&](vandrel::APIClient& client) {
          return client.PipelineAPI
              .PipelineProjectsProjectMembersUserDelete(env.ctx, options.project, user.GetUid())
              .Execute();
        });
      });
}

void AddMember(cli::Command& group) {
  AddProjectFlag(memberCmd, memberOptions.project);
  group.AddCommand(memberCmd);
}

}  // namespace commands::remove
