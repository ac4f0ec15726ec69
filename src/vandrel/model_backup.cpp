#include "vandrel/model_backup.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(Backup)

}  // namespace vandrel
