#pragma once

#include "vandrel/model_backup_storage.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// One component within a backup.
#define VANDREL_BACKUP_COMPONENT_FIELDS(REQ, OPT) \
  OPT(Name, "name", std::string)                  \
  OPT(Storages, "storages", List<BackupStorage>)
VANDREL_RECORD(BackupComponent, VANDREL_BACKUP_COMPONENT_FIELDS)

}  // namespace vandrel
