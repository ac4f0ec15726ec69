#include "vandrel/model_backup_storage.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(BackupStorage)

}  // namespace vandrel
