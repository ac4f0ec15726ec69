/*
 * Lists, reads, restores and creates the backups of a project's stage through the pipeline API.
 * Creation notes the names already listed, sends the request, then lists again a few times to find
 * the backup that is new. When the first listing fails, the time taken just before the request
 * separates old from new. An accepted request counts as success even if its backup does not show
 * up in that time.
 */
#include "operations/backups.hpp"

#include <chrono>
#include <optional>
#include <set>
#include <tuple>

#include "operations/names.hpp"
#include "operations/plain.hpp"
#include "utils/formats/clock.hpp"
#include "vandrel/json_codec.hpp"

namespace operations {

VANDREL_RECORD_CODEC(CreateBackupResult)

Result<vandrel::List<vandrel::Backup>> ListBackups(const Ctx& ctx, const Client& client, BackupOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageBackupsGet(ctx, o.Project, o.Stage),
              "failed to list backups");
}
Result<vandrel::Backup> GetBackup(const Ctx& ctx, const Client& client, BackupOptions o) {
  return Call(client.PipelineAPI.PipelineProjectsProjectStagesStageBackupsBackupGet(ctx, o.Project, o.Stage, o.Backup),
              "failed to get backup");
}
Result<vandrel::ApiResponse> RestoreBackup(const Ctx& ctx, const Client& client, BackupOptions o) {
  return Call(
      client.PipelineAPI.PipelineProjectsProjectStagesStageBackupsBackupRestorePost(ctx, o.Project, o.Stage, o.Backup),
      {"failed to restore backup", "the backup may have been restored"});
}

namespace {

// Compares seconds first, then nanoseconds: 10 s 5 ns is later than 9 s 900 ns. Equal times are
// not later.
bool Later(const vandrel::Timestamp& a, const vandrel::Timestamp& b) {
  return std::tuple(a.UnixSeconds(), a.Nanos()) > std::tuple(b.UnixSeconds(), b.Nanos());
}

// What counts as the new backup: a name not seen before the request and, when the backups
// before it could not be listed, a time after the request.
struct Before {
  std::set<std::string> names;
  // Set only when the listing before the request failed; `names` is empty then.
  std::optional<vandrel::Timestamp> requestedAt;
};

std::optional<vandrel::Backup> Newest(const vandrel::List<vandrel::Backup>& listed, const Before& before) {
  std::optional<vandrel::Backup> newest;
  for (const vandrel::Backup& backup : listed) {
    if (before.names.contains(backup.GetName())) continue;
    if (before.requestedAt && !Later(backup.GetBackupTs(), *before.requestedAt)) continue;
    // Several new backups can be listed, for instance when another one is started at the same
    // time; the latest wins, and on equal times the one listed first.
    if (!newest || Later(backup.GetBackupTs(), newest->GetBackupTs())) newest = backup;
  }
  return newest;
}

std::optional<vandrel::Backup> discoverNewBackup(const Ctx& ctx, const Client& client, const BackupOptions& o,
                                                 const Before& before) {
  constexpr int kAttempts = 3;
  constexpr auto kPause = std::chrono::seconds(2);
  auto clock = utils::ClockOf(ctx);
  // Three listings with a pause of two seconds between them, so at most four seconds of waiting
  // besides the requests. A failed listing just uses up an attempt, and a Sleep that reports an
  // error ends the search early.
  for (int attempt = 1;; ++attempt) {
    auto [listed, err] = ListBackups(ctx, client, o);
    if (!err && listed) {
      if (auto found = Newest(*listed, before)) return found;
    }
    if (attempt == kAttempts || clock->Sleep(ctx, kPause)) return std::nullopt;
  }
}

}  // namespace

Result<CreateBackupResult> CreateBackup(const Ctx& ctx, const Client& client, BackupOptions o) {
  if (vandrel::Error err = CheckPathNames("POST", {{"project", o.Project}, {"stage", o.Stage}})) {
    return {std::nullopt, err};
  }
  Before before;
  auto [snapshot, listErr] = ListBackups(ctx, client, o);
  // A failed listing becomes an empty list here and does not stop the backup from being made.
  for (const vandrel::Backup& backup : snapshot.value_or(vandrel::List<vandrel::Backup>{})) {
    before.names.insert(backup.GetName());
  }
  // Without the list from before, a backup made earlier would pass for the new one.
  if (listErr) before.requestedAt = utils::ClockOf(ctx)->Now();

  vandrel::CreateBackupRequest request;
  request.SetDisplayName(o.DisplayName);
  auto [answer, err] = Call(
      client.PipelineAPI.PipelineProjectsProjectStagesStageBackupsPost(ctx, o.Project, o.Stage).CreateBackupRequest(request),
      {"failed to create backup", "the backup may have been created"});
  // Leaves before the search, so a backup that turns up is never credited to a request that
  // failed.
  if (err) return {std::nullopt, err};

  CreateBackupResult result;
  result.SetAccepted(true);
  if (answer) result.SetResponse(*answer);
  // When none is found the field stays unset, and the caller still learns that the request was
  // accepted.
  if (auto backup = discoverNewBackup(ctx, client, o, before)) result.SetBackup(*backup);
  return {result, vandrel::Error()};
}

}  // namespace operations
