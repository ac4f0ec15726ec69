/*
 * Defines StageNew's codec functions; type is required even when restoring.
 */
#include "vandrel/model_stage_new.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(StageNew)

}  // namespace vandrel
