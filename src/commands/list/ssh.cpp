/*
 * Shows a project's SSH public key and its fingerprint as one record. AddSsh binds the project
 * flag to sshOptions and adds the command to the group. When it runs, runListSsh checks the
 * project, makes a single request and leaves the output to RenderRecord, which gets the columns
 * and messages in a view.
 */
#include "commands/list/ssh.hpp"

#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

SshOptions sshOptions;

cli::Command sshCmd{{
    .use = "ssh",
    .short_help = "Show a project's SSH public key",
    .long_help = "Shows the SSH public key and fingerprint for a project, if a key pair is configured.",
    .example = "  vandrel list ssh -p my-project",
    .aliases = {"ssh-key"},
    .annotations = {{"subcommand", "ssh"}},
    .pre_run = middleware::Chain,
    .run = Handle(sshOptions, runListSsh),
}};

}  // namespace

vandrel::Error runListSsh(Env& env, const SshOptions& options) {
  // The name goes into both the request and the warning text, so it is checked before either is
  // built.
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  RecordView<vandrel::ProjectSshKeyResponse> view{
      .columns = {{"public-key", [](const vandrel::ProjectSshKeyResponse& key) { return key.GetPublicKey(); }},
                  {"fingerprint", [](const vandrel::ProjectSshKeyResponse& key) { return key.GetFingerprint(); }}},
      .emptyWarning = "No SSH key pair configured for project '" + options.project + "'",
      .failure = "Failed to get SSH key",
      .notFoundIsEmpty = true,
  };
  // Both columns read from this one response, so the key and the fingerprint shown belong
  // together.
  return RenderRecord(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectKeysSshGet(env.ctx, options.project).Execute();
  }));
}

void AddSsh(cli::Command& group) {
  AddProjectFlag(sshCmd, sshOptions.project);
  group.AddCommand(sshCmd);
}

}  // namespace commands::list
