/*
 * Restores the persistent storages of a stage from a named backup with one POST. AddBackup binds
 * the flags and the completion to the options object, and the run function turns those options
 * into a RunProjectChange call.
 */
#include "cli/args.hpp"
#include "commands/change.hpp"
#include "commands/handler.hpp"
#include "commands/restore/backup.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::restore {

namespace {

// Static because the bound flags write into it long after AddBackup has returned.
BackupOptions backupOptions;

cli::Command backupCmd{{
    .use = "backup <backup>",
    .short_help = "Restore from backup",
    .long_help = "Restores persistent storages on stage from a backup.",
    .example = "  vandrel restore backup 64879d98-etc -p my-project -s my-stage",
    .args = cli::ExactArgs{1},
    .pre_run = middleware::Chain,
    .run = Handle(backupOptions, runRestoreBackup, &BackupOptions::backup),
}};

}  // namespace

vandrel::Error runRestoreBackup(Env& env, const BackupOptions& options) {
  // Stage and backup are listed with the form the user typed them in, so a refusal can point at
  // "--stage" or "<backup>".
  return RunProjectChange(env, options.project, {{"--stage", options.stage}, {"<backup>", options.backup}},
                          {{"Failed to restore backup", "the backup may have been restored"}, "Backup '" + options.backup + "' on stage '" + options.stage +
                                                           "' (" + options.project + ") has been restored"},
                          [&](vandrel::APIClient& client) {
                            // A lost answer does not prove that the restore did not start, so the
                            // failure text leaves the outcome open.
                            return client.PipelineAPI
                                .PipelineProjectsProjectStagesStageBackupsBackupRestorePost(
                                    env.ctx, options.project, options.stage, options.backup)
                                .Execute();
                          });
}

void AddBackup(cli::Command& group) {
  AddProjectFlag(backupCmd, backupOptions.project);
  AddStageFlag(backupCmd, backupOptions.stage, backupOptions.project);
  // Takes both strings from the options, because the backups to offer depend on the project and
  // the stage.
  backupCmd.valid_args_function = BackupArg(backupOptions.project, backupOptions.stage);
  group.AddCommand(backupCmd);
}

}  // namespace commands::restore
