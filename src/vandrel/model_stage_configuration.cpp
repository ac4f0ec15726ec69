/*
 * Defines StageConfiguration's codec functions; name and status are both required.
 */
#include "vandrel/model_stage_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(StageConfiguration)

}  // namespace vandrel
