#pragma once
// A stage's backups, and the making of one with the discovery of the backup it produced.

#include <string>

#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct BackupOptions {
  std::string Project;
  std::string Stage;
  std::string Backup;
  std::string DisplayName;  // CreateBackup only; sent also when empty
};

// Accepted: always set in a returned result. Backup: the backup that appeared after the request,
// when one was found. Response: the platform's answer to the request.
#define OPERATIONS_CREATE_BACKUP_RESULT_FIELDS(REQ, OPT) \
  REQ(Accepted, "accepted", bool)                        \
  OPT(Backup, "backup", ::vandrel::Backup)               \
  OPT(Response, "response", ::vandrel::ApiResponse)
VANDREL_RECORD(CreateBackupResult, OPERATIONS_CREATE_BACKUP_RESULT_FIELDS)

Result<vandrel::List<vandrel::Backup>> ListBackups(const Ctx& ctx, const Client& client, BackupOptions o);
Result<vandrel::Backup> GetBackup(const Ctx& ctx, const Client& client, BackupOptions o);
Result<vandrel::ApiResponse> RestoreBackup(const Ctx& ctx, const Client& client, BackupOptions o);

// Asks for a backup, then lists the stage's backups up to three times, 2 seconds apart on the
// context's clock, for one that was not there before the request. Finding none is no error.
Result<CreateBackupResult> CreateBackup(const Ctx& ctx, const Client& client, BackupOptions o);

}  // namespace operations
