#include "vandrel/model_deployed_component_status.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(DeployedComponentStatus)

}  // namespace vandrel
