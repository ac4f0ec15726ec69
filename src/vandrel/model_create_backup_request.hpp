#pragma once

#include "vandrel/record.hpp"

namespace vandrel {

// The body that starts a backup of all persistent storages of a stage.
#define VANDREL_CREATE_BACKUP_REQUEST_FIELDS(REQ, OPT) \
  REQ(DisplayName, "display_name", std::string)
VANDREL_RECORD(CreateBackupRequest, VANDREL_CREATE_BACKUP_REQUEST_FIELDS)

}  // namespace vandrel
