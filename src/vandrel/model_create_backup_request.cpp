#include "vandrel/model_create_backup_request.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(CreateBackupRequest)

}  // namespace vandrel
