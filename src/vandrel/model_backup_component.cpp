#include "vandrel/model_backup_component.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(BackupComponent)

}  // namespace vandrel
