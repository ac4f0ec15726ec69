#include "vandrel/model_deployed_component.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(DeployedComponent)

}  // namespace vandrel
