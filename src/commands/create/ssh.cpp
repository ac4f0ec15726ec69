/*
 * Implements key pair generation for a project. AddSsh binds the project flag to sshOptions and
 * joins the group, Handle passes those options to runCreateSsh, and that function checks the
 * target, sends one POST and reports the outcome together with a table of the new key.
 */
#include "commands/change.hpp"
#include "commands/create/ssh.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "message/table.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::create {

namespace {

SshOptions sshOptions;

cli::Command sshCmd{{
    .use = "ssh",
    .short_help = "Generate a project's SSH key pair",
    .long_help = "Generates a new SSH key pair for a project and stores it. Returns the public key and fingerprint. "
                 "Each project can have one SSH key pair max.",
    .example = "  vandrel create ssh -p my-project",
    .aliases = {"ssh-key"},
    .pre_run = middleware::Chain,
    .run = Handle(sshOptions, runCreateSsh),
}};

}  // namespace

vandrel::Error runCreateSsh(Env& env, const SshOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project)) return err;
  auto result = env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI.PipelineProjectsProjectKeysSshPost(env.ctx, options.project).Execute();
  });
  // The response body is optional, and the details callback below captures this reference, so
  // result has to stay alive until ReportChange returns.
  const std::optional<vandrel::ProjectSshKeyResponse>& pair = result.value;
  return ReportChange(
      env,
      {{"Failed to generate SSH key pair", "the SSH key pair may have been generated"},
       "SSH key pair generated for project '" + options.project + "':",
       [&pair] {
         // Without a body both cells are empty strings, so the table still gets its two columns
         // and one row.
         message::NewTableBuilder()
             .WithHeader({"public-key", "fingerprint"})
             .WithContent({{pair ? pair->GetPublicKey() : "", pair ? pair->GetFingerprint() : ""}})
             .WithRowSeperator()
             .Print();
       }},
      result);
}

void AddSsh(cli::Command& group) {
  AddProjectFlag(sshCmd, sshOptions.project);
  group.AddCommand(sshCmd);
}

}  // namespace commands::create
