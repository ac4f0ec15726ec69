/*
 * Deletes a project's SSH key pair. AddSsh binds the project flag to sshOptions, Handle passes
 * them to runDeleteSsh, and RunProjectChange gets the texts and the request to carry out.
 */
#include "commands/delete/ssh.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::del {

namespace {

SshOptions sshOptions;

cli::Command sshCmd{{
    .use = "ssh",
    .short_help = "Delete a project's SSH key pair",
    .long_help = "Deletes the SSH key pair associated with a project, if any.",
    .example = "  vandrel delete ssh -p my-project",
    .aliases = {"ssh-key"},
    .pre_run = middleware::Chain,
    .run = Handle(sshOptions, runDeleteSsh),
}};

}  // namespace

vandrel::Error runDeleteSsh(Env& env, const SshOptions& options) {
  // The project is the only name in the request, hence the empty list; the lambda captures by
  // reference, so it is meant to be used while this call is running.
  return RunProjectChange(
      env, options.project, {},
      {{"Failed to delete SSH key pair", "the SSH key pair may have been deleted"},
       "SSH key pair has been deleted for project '" + options.project + "'"},
      [&](vandrel::APIClient& client) {
        return client.PipelineAPI.PipelineProjectsProjectKeysSshDelete(env.ctx, options.project).Execute();
      });
}

void AddSsh(cli::Command& group) {
  AddProjectFlag(sshCmd, sshOptions.project);
  group.AddCommand(sshCmd);
}

}  // namespace commands::del
