/*
 * Defines ScalingConfiguration's codec functions; component is the only required field.
 */
#include "vandrel/model_scaling_configuration.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(ScalingConfiguration)

}  // namespace vandrel
