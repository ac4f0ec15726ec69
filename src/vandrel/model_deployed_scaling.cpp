#include "vandrel/model_deployed_scaling.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(DeployedScaling)

}  // namespace vandrel
