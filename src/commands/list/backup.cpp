/*
 * Lists the backups of a stage with their creation time and a status drawn from their storages.
 * runListBackup checks project and stage, requests the backups and hands them to RenderList, which
 * uses BackupStatus as the function of the status column.
 */
#include "commands/list/backup.hpp"

#include "commands/cells.hpp"
#include "commands/handler.hpp"
#include "commands/list_view.hpp"
#include "commands/target.hpp"
#include "middleware/chain.hpp"
#include "utils/formats/clock.hpp"
#include "utils/formats/time.hpp"
#include "vandrel/api_pipeline.hpp"

namespace commands::list {

namespace {

BackupOptions backupOptions;

cli::Command backupCmd{{
    .use = "backup",
    .short_help = "List backup",
    .long_help = "Lists all available backups.",
    .example = "  vandrel list backups -p my-project -s my-stage",
    .aliases = {"backups"},
    .pre_run = middleware::Chain,
    .run = Handle(backupOptions, runListBackup),
}};

}  // namespace

message::StyledText BackupStatus(const vandrel::Backup& backup) {
  // Starts as true, so a backup without components comes out as ready.
  bool ready = true;
  for (const vandrel::BackupComponent& component : backup.GetComponents()) {
    // No list at all: the platform knows nothing of this component's storages.
    if (!component.HasStorages()) return Red("not ready");
    // A storage that isn't ready doesn't end the search, because a later component without a list
    // must still turn the result red. Storages of true and false followed by a component with no
    // list give red; followed by a component whose one storage is ready, they give yellow.
    for (const vandrel::BackupStorage& storage : component.GetStorages()) ready = ready && storage.GetReady();
  }
  return ready ? Green("ready") : Yellow("not ready");
}

vandrel::Error runListBackup(Env& env, const BackupOptions& options) {
  if (vandrel::Error err = CheckTarget(env, options.project, {{"--stage", options.stage}})) return err;
  // The time key is the raw timestamp, not the formatted text of the column, so the order doesn't
  // depend on how times are displayed.
  ListView<vandrel::Backup> view{
      .columns = {{"backup", [](const vandrel::Backup& b) { return b.GetName(); }},
                  {"name", [](const vandrel::Backup& b) { return b.GetDisplayName(); }},
                  {"created at",
                   [clock = utils::ClockOf(env.ctx)](const vandrel::Backup& b) {
                     return utils::FormatTimeStamp(b.GetBackupTs(), clock->Now());
                   }},
                  {"status", BackupStatus}},
      .emptyWarning = "No backups found for stage '" + options.stage + "' of project '" + options.project + "'",
      .failure = "Failed to get backups",
      .timeKey = [](const vandrel::Backup& b) { return b.GetBackupTs(); },
  };
  return RenderList(env, view, env.session.WithClient([&](vandrel::APIClient& client) {
    return client.PipelineAPI
        .PipelineProjectsProjectStagesStageBackupsGet(env.ctx, options.project, options.stage)
        .Execute();
  }));
}

// Both flags are bound to backupOptions, the object the handler reads when the command runs.
void AddBackup(cli::Command& group) {
  AddProjectFlag(backupCmd, backupOptions.project);
  AddStageFlag(backupCmd, backupOptions.stage, backupOptions.project);
  group.AddCommand(backupCmd);
}

}  // namespace commands::list
