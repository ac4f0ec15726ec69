/*
 * Requests a backup of a stage under a display name the user picks. AddBackup binds the flags to
 * backupOptions, and Handle passes these to runCreateBackup. There RunProjectChange checks the
 * project and stage names, sends the POST and reports how it went.
 */
#include "commands/create/backup.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::create {

namespace {

BackupOptions backupOptions;

cli::Command backupCmd{{
    .use = "backup",
    .short_help = "Create a backup",
    .long_help = "Creates a new backup of all persistent storages on stage.",
    .example = "  vandrel create backup -p my-project -s my-stage --display-name \"Restore Point\"",
    .pre_run = middleware::Chain,
    .run = Handle(backupOptions, runCreateBackup),
}};

}  // namespace

vandrel::Error runCreateBackup(Env& env, const BackupOptions& options) {
  vandrel::CreateBackupRequest body;
  body.SetDisplayName(options.displayName);
  // The lambda may hold body and options by reference, since RunProjectChange makes the call
  // before it returns. For "nightly" on stage "qa" of "shop" the success line is: Backup 'nightly'
  // on stage 'qa' (shop) has been created.
  return RunProjectChange(
      env, options.project, {{"--stage", options.stage}},
      {{"Failed to create backup", "the backup may have been created"},
       "Backup '" + options.displayName + "' on stage '" + options.stage + "' (" +
                                      options.project + ") has been created"},
      [&](vandrel::APIClient& client) {
        return client.PipelineAPI
            .PipelineProjectsProjectStagesStageBackupsPost(env.ctx, options.project, options.stage)
            .CreateBackupRequest(body)
            .Execute();
      });
}

void AddBackup(cli::Command& group) {
  AddProjectFlag(backupCmd, backupOptions.project, "name of the project", ProjectRule::NeverRequired);
  AddStageFlag(backupCmd, backupOptions.stage, backupOptions.project);
  backupCmd.Flags().String(&backupOptions.displayName, "display-name", "", "", "alternative name for the backup");
  // Nothing in runCreateBackup looks at this text, so without the rule an omitted flag would send
  // an empty name.
  backupCmd.MarkFlagRequired("display-name");
  group.AddCommand(backupCmd);
}

}  // namespace commands::create
