#pragma once

#include "vandrel/model_backup_component.hpp"
#include "vandrel/record.hpp"

namespace vandrel {

// One backup of the persistent storages of a stage; the platform assigns its name.
#define VANDREL_BACKUP_FIELDS(REQ, OPT)                \
  OPT(Name, "name", std::string)                       \
  OPT(DisplayName, "display_name", std::string)        \
  OPT(BackupTs, "backup_ts", Timestamp)                \
  OPT(Release, "release", std::string)                 \
  OPT(Components, "components", List<BackupComponent>)
VANDREL_RECORD(Backup, VANDREL_BACKUP_FIELDS)

}  // namespace vandrel
