#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// One storage of a component within a backup; an absent ready counts as not ready.
#define VANDREL_BACKUP_STORAGE_FIELDS(REQ, OPT) \
  OPT(Name, "name", std::string)                \
  OPT(RestoreSize, "restore_size", std::string) \
  OPT(Ready, "ready", bool)
VANDREL_RECORD(BackupStorage, VANDREL_BACKUP_STORAGE_FIELDS)

}  // namespace vandrel
