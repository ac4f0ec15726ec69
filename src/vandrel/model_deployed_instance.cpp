#include "vandrel/model_deployed_instance.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

VANDREL_RECORD_CODEC(DeployedInstance)

}  // namespace vandrel
