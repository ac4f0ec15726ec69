/*
 * Defines Stage's codec functions; type, name and status are required.
 */
#include "vandrel/model_stage.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(Stage)

}  // namespace vandrel
